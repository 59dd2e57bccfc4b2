/*
 * Builds the column lists of the four catalogue tables and, for three of them, pairs columns with
 * the code that reads their values from a downloaded record. The plain lists for products,
 * variations and combos are taken from those record tables, so names and order cannot drift
 * between the two views; product locations have descriptions alone. Each table is a function-local
 * static, built on the first call and shared by reference afterwards.
 */
#include "database/schema/catalogue_columns.h"

#include <QByteArray>

namespace CatalogueColumns {

using namespace RecordCells;

namespace {
// Describes an id computed from two other columns. product_id is named first, the order in which
// LinkId::join takes its ids: 12 and 34 give 1234 there, while 34 and 12 give 3412.
ColumnDescription linkId(const char* other) {
    return ColumnDescription{"id", ColumnSource::LinkId, {}, {"product_id", other}};
}

// The Arabic name: base64 of its UTF-8 bytes, the empty text when none.
Json encodedText(const std::optional<std::string>& text) {
    // An absent name and an empty one both end up as empty text, so the difference is lost here.
    // The single letter م, bytes D9 85, becomes 2YU=.
    return text ? QByteArray::fromStdString(*text).toBase64().toStdString() : std::string();
}

// The member pointer is captured by value because the lambda is kept in a static table after this
// call returns. An absent number and a stored 0 both come out as 0.
template <typename R> Column<R> zeroWhenAbsent(const char* name, std::optional<long long> R::*member) {
    return {ColumnDescription{name}, [member](const R& r) { return Json((r.*member).value_or(0)); }};
}
} // namespace

const RecordColumns<ProductModel>& productRecords() {
    using P = ProductModel;
    // Entries stand in statement order. Of the five custom fields only the first goes through
    // encodedText; the getters here pass the other four on without that step.
    static const RecordColumns<P> table(
        "products",
        {
            field("id", &P::id),
            field("name", &P::name),
            field("business_id", &P::businessId),
            field("type", &P::type),
            field("secondary_unit_id", &P::secondaryUnitId),
            field("enable_stock", &P::enableStock),
            field("alert_quantity", &P::alertQuantity),
            field("sku", &P::sku),
            field("barcode_type", &P::barcodeType),
            {{.name = "expiry_period", .nullText = true}, [](const P& p) { return Json(p.expiryPeriod); }},
            field("expiry_period_type", &P::expiryPeriodType),
            field("enable_sr_no", &P::enableSrNo),
            // No weight is the text "NULL", as the local store has always kept it.
            {{.name = "weight", .nullText = true},
             [](const P& p) { return p.weight ? Json(*p.weight) : Json("NULL"); }},
            {{"product_custom_field1"}, [](const P& p) { return encodedText(p.productCustomField1); }},
            emptyWhenAbsent("product_custom_field2", &P::productCustomField2),
            emptyWhenAbsent("product_custom_field3", &P::productCustomField3),
            emptyWhenAbsent("product_custom_field4", &P::productCustomField4),
            emptyWhenAbsent("product_custom_field5", &P::productCustomField5),
            field("image", &P::image),
            emptyWhenAbsent("product_description", &P::productDescription),
            field("kitchen_id", &P::kitchenId),
            field("created_by", &P::createdBy),
            zeroWhenAbsent("preparation_time_in_minutes", &P::preparationTimeInMinutes),
            zeroWhenAbsent("warranty_id", &P::warrantyId),
            field("is_inactive", &P::isInactive),
            field("not_for_selling", &P::notForSelling),
            field("image_url", &P::imageUrl),
            field("brand_id", &P::brandId),
            field("unit_id", &P::unitId),
            field("category_id", &P::categoryId),
            stamped<P>("created_at"),
            stamped<P>("updated_at"),
        });
    return table;
}

const RecordColumns<VariationModel>& variationRecords() {
    using V = VariationModel;
    // id has an empty getter and borrows the key variation_id, so a record with variationId 57
    // gives 57 for both columns. The two names leave their getters as plain text and are only
    // flagged base64OnServer, unlike product_custom_field1, whose getter does the encoding.
    static const RecordColumns<V> table(
        "product_variations",
        {
            // Filled from the variation_id below.
            {{.name = "id", .key = "variation_id"}, {}},
            field("product_id", &V::productId),
            {{.name = "template_name", .base64OnServer = true}, [](const V& v) { return Json(v.templateName); }},
            {{.name = "variation_name", .base64OnServer = true},
             [](const V& v) { return Json(v.variationName); }},
            field("variation_id", &V::variationId),
            field("sub_sku", &V::subSku),
            field("dpp_inc_tax", &V::dppIncTax),
            field("sp_inc_tax", &V::spIncTax),
            stamped<V>("created_at"),
            stamped<V>("updated_at"),
        });
    return table;
}

const RecordColumns<ComboVariationModel>& comboRecords() {
    using C = ComboVariationModel;
    // id has no getter because it is derived from product_id and variation_id, which are columns
    // of this table too.
    static const RecordColumns<C> table("combo_variations", {
                                                                {linkId("variation_id"), {}},
                                                                field("variation_id", &C::variationId),
                                                                field("quantity", &C::quantity),
                                                                field("unit_id", &C::unitId),
                                                                field("product_id", &C::productId),
                                                            });
    return table;
}

const TableColumns& products() {
    return productRecords().columns();
}

const TableColumns& variations() {
    return variationRecords().columns();
}

const TableColumns& comboVariations() {
    return comboRecords().columns();
}

const TableColumns& productLocations() {
    // No getters here: id is derived from the two columns after it.
    static const TableColumns table("product_locations", {
                                                             linkId("location_id"),
                                                             {"product_id"},
                                                             {"location_id"},
                                                         });
    return table;
}

} // namespace CatalogueColumns
