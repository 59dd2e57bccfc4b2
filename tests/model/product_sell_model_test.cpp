/*
 * Checks how ProductSellModel reads one stored sale line and writes it back. Every test starts
 * from storedLine, a line that reads without error, and most change or remove single keys, so a
 * failure points at that key. The table covers which kinds throw; the plain tests cover flags,
 * cut-off taxes, dates, key order and a full round trip.
 */
#include "model/product_sell_model.h"

#include <gtest/gtest.h>

namespace {
// The .0 on quantity matters: a whole 2 there is refused, and the tests that expect a successful
// read would fail.
Json storedLine() {
    return Json::parse(R"({"id":4,"sell_id":9,"product_id":11,"product_type":"single","product_unit_id":2,
        "quantity":2.0,"sub_unit_id":2,"tax_id":null,"unit_price":3.5,"unit_price_inc_tax":3.5,"variation_id":21,
        "discount_amount":0.0,"discount_type":"fixed","line_discount_amount":0.0,"line_discount_type":"fixed",
        "enable_stock":1,"item_tax":0.0,"description":"no onions"})");
}

struct LineCase {
    const char* name;
    const char* key;
    Json value; // discarded: the key is removed
    bool throws;
};

class ProductSellReadTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProductSellReadTest, KindsAreCheckedStrictly) {
    const LineCase& tc = GetParam();
    Json line = storedLine();
    if (tc.value.is_discarded())
        line.erase(tc.key);
    else
        line[tc.key] = tc.value;
    if (tc.throws)
        EXPECT_THROW(ProductSellModel::fromJson(line), JsonKindError) << line.dump();
    else
        EXPECT_NO_THROW(ProductSellModel::fromJson(line)) << line.dump();
}

// Marks a key to take out, as opposed to nullptr, which leaves the key in with a JSON null.
const Json kAbsentField = Json(Json::value_t::discarded);

// quantity must be a real number, so 1 throws and 1.0 passes. A missing product_type or quantity
// throws, while unit_price may be absent but not text. A created_at of the wrong kind throws; text
// that is no date is let through.
INSTANTIATE_TEST_SUITE_P(Lines, ProductSellReadTest,
                         ::testing::Values(LineCase{"WholeQuantity", "quantity", 1, true},
                                           LineCase{"RealQuantity", "quantity", 1.0, false},
                                           LineCase{"NoQuantity", "quantity", kAbsentField, true},
                                           LineCase{"ProductIdAsText", "product_id", "11", true},
                                           LineCase{"NoProductType", "product_type", kAbsentField, true},
                                           LineCase{"NullVariation", "variation_id", nullptr, true},
                                           LineCase{"DiscountTypeNumber", "discount_type", 3, true},
                                           LineCase{"PriceAsText", "unit_price", "3.5", true},
                                           LineCase{"NoPrice", "unit_price", kAbsentField, false},
                                           LineCase{"NoLineId", "id", kAbsentField, false},
                                           LineCase{"ItemTaxText", "item_tax", "7", true},
                                           LineCase{"TaxIdNumber", "tax_id", 5, true},
                                           LineCase{"CreatedAtNumber", "created_at", 5, true},
                                           LineCase{"CreatedAtGarbage", "created_at", "soon", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductSellModel, FlagsTaxAndTimes) {
    // Unlike the stock flag of ProductModel, true counts here beside 1 and 1.0; the other values
    // and a missing key read as false without an exception.
    struct StockCase {
        Json value;
        bool expected;
    };
    for (const StockCase& tc : {StockCase{true, true}, StockCase{1, true}, StockCase{1.0, true},
                                StockCase{"1", false}, StockCase{false, false}, StockCase{0, false},
                                StockCase{2, false}, StockCase{kAbsentField, false}}) {
        Json line = storedLine();
        if (tc.value.is_discarded())
            line.erase("enable_stock");
        else
            line["enable_stock"] = tc.value;
        EXPECT_EQ(ProductSellModel::fromJson(line).enableStock, tc.expected) << tc.value.dump();
    }

    Json line = storedLine();
    // The tax is cut toward zero, not rounded: 7.8 gives 7 and -2.9 gives -2.
    line["item_tax"] = 7.8;
    EXPECT_EQ(ProductSellModel::fromJson(line).itemTax, 7);
    line["item_tax"] = -2.9;
    EXPECT_EQ(ProductSellModel::fromJson(line).itemTax, -2);
    line.erase("item_tax");
    EXPECT_EQ(ProductSellModel::fromJson(line).itemTax, 0);

    line["created_at"] = "2024-05-01 09:30:00";
    line["updated_at"] = "2024-05-01T09:30:00.123456Z";
    const Json out = ProductSellModel::fromJson(line).toJson();
    EXPECT_EQ(out["created_at"], "2024-05-01T09:30:00.000");
    EXPECT_EQ(out["updated_at"], "2024-05-01T09:30:00.123456Z") << "a zoned time keeps its Z";
    // Unreadable text is accepted on reading and comes out as null.
    line["created_at"] = "soon";
    EXPECT_TRUE(ProductSellModel::fromJson(line).toJson()["created_at"].is_null());
}

TEST(ProductSellModel, WritesAllKeysInOrder) {
    // sell_id is in the input but not among the keys written.
    const Json out = ProductSellModel::fromJson(storedLine()).toJson();
    std::string keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys += it.key() + ",";
    EXPECT_EQ(keys,
              "id,product_id,product_type,product_unit_id,quantity,sub_unit_id,tax_id,unit_price,"
              "unit_price_inc_tax,variation_id,discount_amount,discount_type,line_discount_amount,"
              "line_discount_type,enable_stock,item_tax,description,preparing_status,created_at,updated_at,");
    EXPECT_EQ(out["enable_stock"], true);
    // A comparison with 2 would also pass for an integer, so the kind is checked by itself; an
    // integer written here could not be read back.
    EXPECT_TRUE(out["quantity"].is_number_float());
    EXPECT_EQ(out["description"], "no onions");
    EXPECT_TRUE(out["tax_id"].is_null());
    // What it writes reads back the same.
    EXPECT_EQ(ProductSellModel::fromJson(out).toJson(), out);
}
} // namespace
