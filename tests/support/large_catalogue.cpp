/*
 * Builds the product list in memory from the count alone, with no random values or clock, so equal
 * counts give equal JSON. Ids, SKUs, names and variation ids all derive from the loop counter, and
 * a zero or negative count gives an empty array.
 */
#include "large_catalogue.h"

#include <string>

namespace LargeCatalogue {

namespace {

// Pads with zeros on the left: 42 at width 6 gives "000042". A number already wider comes back
// whole; the signed comparison comes first because the unsigned subtraction would otherwise wrap
// to a huge length.
std::string padded(long long value, int width) {
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

Json variation(long long productId, long long variationId, const std::string& name, const std::string& sku) {
    return Json{{"id", variationId},
                {"product_id", productId},
                {"name", name},
                {"sub_sku", sku},
                {"dpp_inc_tax", "4.5000"},
                {"sell_price_inc_tax", "9.7500"},
                {"created_at", "2024-01-02 09:00:00"},
                {"updated_at", "2024-01-02 09:00:00"},
                {"combo_variations", Json::array()}};
}

} // namespace

Json products(int count) {
    Json list = Json::array();
    for (long long id = 1; id <= count; ++id) {
        const std::string sku = "SKU" + padded(id, 6);
        // True for ids 5, 10, 15 and so on; it also decides the product's type and the name of its
        // variation group below.
        const bool twoSizes = id % 5 == 0;
        Json variations = Json::array();
        if (twoSizes) {
            // The last digit is only ever 1 or 2, so variation ids never clash between products:
            // product 5 has 51 and 52, product 6 has 61.
            variations.push_back(variation(id, id * 10 + 1, "Small", sku + "-S"));
            variations.push_back(variation(id, id * 10 + 2, "Large", sku + "-L"));
        } else {
            variations.push_back(variation(id, id * 10 + 1, "DUMMY", sku));
        }
        // The remainders keep brand ids within 1 to 7 and category ids within 1 to 9; product 10
        // gets brand 4 and category 2. The variations are moved in here, so they must not be read
        // afterwards.
        list.push_back(Json{
            {"id", id},
            {"name", "Product " + padded(id, 6)},
            {"business_id", 1},
            {"type", twoSizes ? "variable" : "single"},
            {"sku", sku},
            {"enable_stock", 1},
            {"barcode_type", "C128"},
            {"alert_quantity", "5.0000"},
            {"weight", "0.25"},
            {"brand", {{"id", 1 + id % 7}}},
            {"unit", {{"id", 1}}},
            {"category", {{"id", 1 + id % 9}}},
            {"product_custom_field1", "منتج رقم " + std::to_string(id)},
            {"product_description", "Freshly prepared every morning with local ingredients; "
                                    "ask the counter for today's options."},
            {"image_url", "https://shop.example/uploads/img/" + sku + ".png"},
            {"created_at", "2024-01-02T09:00:00.000000Z"},
            {"updated_at", "2024-01-02T09:00:00.000000Z"},
            {"product_locations", Json::array({{{"id", 1}, {"name", "Main Shop"}}})},
            {"product_variations",
             Json::array({{{"name", twoSizes ? "Size" : "DUMMY"}, {"variations", std::move(variations)}}})},
        });
    }
    return list;
}

} // namespace LargeCatalogue
