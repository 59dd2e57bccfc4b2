/*
 * Checks how a sale row from the local store is read into a SellModel and what survives when it is
 * written back. One sample row feeds the tests: the first reads it as it stands, the table test
 * changes one key at a time to pin the reading rule of that field, and the last sends the model
 * through toJson and fromJson again. The rules differ from field to field, so a shared reader for
 * the ids would break some cases.
 */
#include "model/sell_model.h"

#include <gtest/gtest.h>

namespace {
// A sale as the local store lists it: a sells row with its lines and payments.
Json storedSale() {
    // Parsed afresh on each call, so a test may alter its copy. The row has no "change_return" or
    // "shipping_status", and it holds a null waiter and an empty tax rate, which the first test
    // relies on.
    return Json::parse(
        R"({"id":12,"invoice_no":"W00012","contact_id":1,"discount_amount":0.0,"discount_type":"fixed",
        "final_total":40.0,"is_quotation":1,"is_suspend":0,"location_id":2,"res_waiter_id":null,"status":"final",
        "tax_rate_id":"","types_of_service_id":3,"is_sync":0,"online_sale_id":null,"shipping_charge":0.0,
        "packing_charge":0.0,"res_table_id":4,"deleted_at":null,"created_at":"2024-05-01 09:30:00.000",
        "updated_at":"2024-05-01 09:30:00.000",
        "products":[
          {"id":1,"sell_id":12,"product_id":11,"product_type":"single","product_unit_id":2,"quantity":2.0,
           "sub_unit_id":2,"tax_id":"","unit_price":10.0,"unit_price_inc_tax":10.0,"variation_id":21,
           "discount_amount":0.0,"discount_type":"fixed","line_discount_amount":0.0,"line_discount_type":"fixed",
           "enable_stock":0,"item_tax":0.0,"description":null},
          {"id":2,"sell_id":12,"product_id":13,"product_type":"single","product_unit_id":2,"quantity":1.0,
           "sub_unit_id":2,"tax_id":"","unit_price":20.0,"unit_price_inc_tax":20.0,"variation_id":23,
           "discount_amount":0.0,"discount_type":"fixed","line_discount_amount":0.0,"line_discount_type":"fixed",
           "enable_stock":1,"item_tax":0.0,"description":"hot"}],
        "payments":[{"id":1,"sell_id":12,"account_id":7,"amount":30.0,"method":"cash"},
                    {"id":2,"sell_id":12,"account_id":8,"amount":10.0,"method":"card"}]})");
}

TEST(SellModel, ReadsAStoredSale) {
    const SellModel sale = SellModel::fromJson(storedSale());
    EXPECT_EQ(sale.id, 12);
    EXPECT_TRUE(sale.isQuotation);
    // A null waiter becomes 0, unlike the online sale id below, which stays empty when null.
    EXPECT_EQ(sale.resWaiterId, 0);
    EXPECT_EQ(sale.resTableId, 4);
    // The store keeps "no tax rate" as empty text, and that reads as 0.
    EXPECT_EQ(sale.taxRateId, 0);
    EXPECT_EQ(sale.typesOfServiceId, 3);
    // The row has no such key, so this is the default.
    EXPECT_EQ(sale.changeReturn, 0.0);
    EXPECT_EQ(sale.shippingStatus, "");
    EXPECT_FALSE(sale.onlineSaleId.has_value());
    // Kept as the stored text, not parsed into a date.
    EXPECT_EQ(sale.createdAt, "2024-05-01 09:30:00.000");
    // Stops the test here if the lines are missing, because the next checks index into them.
    ASSERT_EQ(sale.products.size(), 2u);
    EXPECT_EQ(sale.products[0].variationId, 21);
    EXPECT_EQ(sale.products[1].description, "hot");
    EXPECT_TRUE(sale.products[1].enableStock);
    ASSERT_EQ(sale.payments.size(), 2u);
    EXPECT_EQ(sale.payments[1].method, "card");
}

struct FieldCase {
    const char* key;
    Json value; // discarded: the key is removed
    // A plain function pointer that widens its field to long long, so ids, flags and a list size
    // fit in one table.
    long long (*field)(const SellModel&);
    long long expected; // ignored when throws
    bool throws;
};

long long taxRate(const SellModel& s) {
    return s.taxRateId;
}
long long service(const SellModel& s) {
    return s.typesOfServiceId;
}
long long waiter(const SellModel& s) {
    return s.resWaiterId;
}
// A flag comes back as 1 or 0.
long long suspend(const SellModel& s) {
    return s.isSuspend;
}
long long quotation(const SellModel& s) {
    return s.isQuotation;
}
long long lineCount(const SellModel& s) {
    return static_cast<long long>(s.products.size());
}
// Marks a key to be removed. A discarded value is no ordinary JSON value, which leaves null free
// for the case of a key that is present but null.
const Json kAbsent = Json(Json::value_t::discarded);

class SellModelFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SellModelFieldTest, ReadsByItsRule) {
    const FieldCase& tc = GetParam();
    // Starts from a sale that reads well, so the changed key alone decides the outcome.
    Json map = storedSale();
    if (tc.value.is_discarded())
        map.erase(tc.key);
    else
        map[tc.key] = tc.value;
    if (tc.throws) {
        // Missing keys, wrong kinds and unreadable tax rate text must all end in this one
        // exception type.
        EXPECT_THROW(SellModel::fromJson(map), JsonKindError);
        return;
    }
    EXPECT_EQ(tc.field(SellModel::fromJson(map)), tc.expected);
}

// The tax rate is strict: empty text is 0, but a missing key, null, "x" or 5.0 throws. The service
// id turns "x" or absence into 0 yet throws on 2.0, while the waiter id turns 7.0 into 0. The
// quotation flag is set by the number 1 or 1.0, not by true or "1". Products that are no list give
// no lines, but a list holding a non-object throws. Cases that throw name an arbitrary reader,
// since it is not called.
INSTANTIATE_TEST_SUITE_P(
    Rules, SellModelFieldTest,
    ::testing::Values(
        FieldCase{"tax_rate_id", "", taxRate, 0, false}, FieldCase{"tax_rate_id", "5", taxRate, 5, false},
        FieldCase{"tax_rate_id", 5, taxRate, 5, false}, FieldCase{"tax_rate_id", kAbsent, taxRate, 0, true},
        FieldCase{"tax_rate_id", nullptr, taxRate, 0, true}, FieldCase{"tax_rate_id", "x", taxRate, 0, true},
        FieldCase{"tax_rate_id", 5.0, taxRate, 0, true},
        FieldCase{"types_of_service_id", "3", service, 3, false},
        FieldCase{"types_of_service_id", "x", service, 0, false},
        FieldCase{"types_of_service_id", kAbsent, service, 0, false},
        FieldCase{"types_of_service_id", 2.0, service, 0, true},
        FieldCase{"res_waiter_id", "7", waiter, 7, false}, FieldCase{"res_waiter_id", "", waiter, 0, false},
        FieldCase{"res_waiter_id", "abc", waiter, 0, false},
        FieldCase{"res_waiter_id", 7.0, waiter, 0, false}, FieldCase{"is_suspend", "1", suspend, 0, true},
        FieldCase{"is_suspend", kAbsent, suspend, 0, true},
        FieldCase{"is_quotation", true, quotation, 0, false},
        FieldCase{"is_quotation", "1", quotation, 0, false},
        FieldCase{"is_quotation", 1.0, quotation, 1, false}, FieldCase{"invoice_no", 12, waiter, 0, true},
        FieldCase{"contact_id", "1", waiter, 0, true}, FieldCase{"status", kAbsent, waiter, 0, true},
        FieldCase{"shipping_status", 5, waiter, 0, true}, FieldCase{"final_total", "40", waiter, 0, true},
        FieldCase{"online_sale_id", "9", waiter, 0, true}, FieldCase{"products", "none", lineCount, 0, false},
        FieldCase{"products", kAbsent, lineCount, 0, false},
        FieldCase{"products", Json::array({1}), lineCount, 0, true}));

TEST(SellModel, WritesTwentyKeysAndDoesNotRoundTripEveryField) {
    Json map = storedSale();
    // Differs from the default of 0, so its loss shows after the round trip.
    map["change_return"] = 5.0;
    map["online_sale_id"] = 512;
    const SellModel sale = SellModel::fromJson(map);
    const Json out = sale.toJson();
    std::string keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys += it.key() + ",";
    // Order matters here too. The tax rate must be among the keys, since reading the output back
    // throws without it.
    EXPECT_EQ(keys,
              "id,invoice_no,contact_id,discount_amount,discount_type,final_total,is_quotation,is_suspend,"
              "location_id,res_waiter_id,res_table_id,status,shipping_status,online_sale_id,tax_rate_id,"
              "types_of_service_id,shipping_charge,packing_charge,payments,products,");
    // Written as a JSON boolean although the store holds 1.
    EXPECT_EQ(out["is_quotation"], true);
    EXPECT_EQ(out["online_sale_id"], 512);
    EXPECT_EQ(out["products"].size(), 2u);
    EXPECT_EQ(out["payments"][0]["account_id"], 7);

    // A JSON true is not the number 1, and the unwritten fields are lost.
    const SellModel back = SellModel::fromJson(out);
    EXPECT_FALSE(back.isQuotation);
    EXPECT_EQ(back.changeReturn, 0.0);
    EXPECT_EQ(back.createdAt, "");
    // Survives because it is written as a number, the kind the reader accepts.
    EXPECT_EQ(back.onlineSaleId, 512);

    // A sale that was never given an id still writes the key, with null as its value.
    EXPECT_TRUE(SellModel{}.toJson()["id"].is_null());
}
} // namespace
