#include "database/schema/catalogue_columns.h"

namespace CatalogueColumns {

namespace {
ColumnDescription now(const char* name) {
    return ColumnDescription{name, ColumnSource::CurrentTime};
}

ColumnDescription linkId(const char* other) {
    return ColumnDescription{"id", ColumnSource::LinkId, {}, {"product_id", other}};
}
} // namespace

const TableColumns& products() {
    static const TableColumns table("products", {
                                                    {"id"},
                                                    {"name"},
                                                    {"business_id"},
                                                    {"type"},
                                                    {"secondary_unit_id"},
                                                    {"enable_stock"},
                                                    {"alert_quantity"},
                                                    {"sku"},
                                                    {"barcode_type"},
                                                    {.name = "expiry_period", .nullText = true},
                                                    {"expiry_period_type"},
                                                    {"enable_sr_no"},
                                                    {.name = "weight", .nullText = true},
                                                    {"product_custom_field1"},
                                                    {"product_custom_field2"},
                                                    {"product_custom_field3"},
                                                    {"product_custom_field4"},
                                                    {"product_custom_field5"},
                                                    {"image"},
                                                    {"product_description"},
                                                    {"kitchen_id"},
                                                    {"created_by"},
                                                    {"preparation_time_in_minutes"},
                                                    {"warranty_id"},
                                                    {"is_inactive"},
                                                    {"not_for_selling"},
                                                    {"image_url"},
                                                    {"brand_id"},
                                                    {"unit_id"},
                                                    {"category_id"},
                                                    now("created_at"),
                                                    now("updated_at"),
                                                });
    return table;
}

const TableColumns& variations() {
    static const TableColumns table("product_variations",
                                    {
                                        {.name = "id", .key = "variation_id"},
                                        {"product_id"},
                                        {.name = "template_name", .base64OnServer = true},
                                        {.name = "variation_name", .base64OnServer = true},
                                        {"variation_id"},
                                        {"sub_sku"},
                                        {"dpp_inc_tax"},
                                        {"sp_inc_tax"},
                                        now("created_at"),
                                        now("updated_at"),
                                    });
    return table;
}

const TableColumns& comboVariations() {
    static const TableColumns table("combo_variations", {
                                                            linkId("variation_id"),
                                                            {"variation_id"},
                                                            {"quantity"},
                                                            {"unit_id"},
                                                            {"product_id"},
                                                        });
    return table;
}

const TableColumns& productLocations() {
    static const TableColumns table("product_locations", {
                                                             linkId("location_id"),
                                                             {"product_id"},
                                                             {"location_id"},
                                                         });
    return table;
}

} // namespace CatalogueColumns
