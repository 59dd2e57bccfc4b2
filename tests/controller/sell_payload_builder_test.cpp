/*
 * Checks SellPayloadBuilder, which turns a checkout's JSON into the sale that is stored and sent.
 * The payment tests run payments() over a table of checkouts and compare both the entries and the
 * label it returns. The sale map tests feed a Payments value and one shared checkout to saleMap(),
 * varying the service, the origin and the sale id, then read the result back through SellModel.
 * The last test builds one product line with lineEntry(). Key order counts throughout, so keys
 * moved in the builder make these tests fail even when the values are right.
 */
#include "controller/sell_payload_builder.h"

#include "model/sell_model.h"
#include "pos_test.h"

#include <gmock/gmock.h>

namespace {

// The id is ten times the account, so an entry that took the method's id in place of its account
// would show up: 50 instead of 5 for cash.
PaymentMethod method(const std::string& name, const std::string& label, long long account) {
    PaymentMethod m;
    m.id = account * 10;
    m.businessLocationId = 1;
    m.name = name;
    m.label = label;
    m.accountId = account;
    return m;
}

// "Card" has a capital although checkouts also say "card", so the lookup has to ignore case.
// "cash" is listed twice: the expected account 5 shows that the first match wins over account 9.
const std::vector<PaymentMethod> kMethods = {method("cash", "Cash", 5), method("Card", "Visa/Master", 6),
                                             method("custom_pay_2", "Talabat", 7),
                                             method("cash", "Second cash", 9)};

// Returns the keys in the object's own iteration order, unsorted, so that comparing the result
// with a list checks order as well as presence.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

struct PaymentCase {
    const char* name;
    const char* checkout; // merged over {"locationId": 1}
    // May be empty: a mixed payment then falls back to account 1 for cash and 2 for card, with
    // "Unknown" as both labels.
    std::vector<PaymentMethod> methods;
    const char* entries;
    const char* label;
    // GoogleTest finds this by argument lookup and prints the case's name in its messages instead
    // of the struct's bytes.
    friend void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.name; }
};

class SellPaymentsTest : public PosTest, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(SellPaymentsTest, BuildsEntriesAndLabel) {
    // Fixes the local time because a custom method with an empty transaction number is given the
    // current time: 10:30:00 on 1 May 2024 becomes "20240501103000".
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 10, 30, 0));
    Clock::setInstance(&clock);
    const PaymentCase& c = GetParam();
    Json checkout = Json::parse(c.checkout);
    checkout["locationId"] = 1;

    const auto payments = SellPayloadBuilder::payments(checkout, c.methods);

    // Both sides are compared as text, which makes the order of the keys count. The expected JSON
    // is parsed and dumped first so that its spacing does not matter.
    EXPECT_EQ(payments.entries.dump(), Json::parse(c.entries).dump());
    EXPECT_EQ(payments.label, c.label);
}

// Change is taken off the amount: 100 received with 20 change gives 80, while amountReceived stays
// 100. In a mixed payment it comes out of the cash part: 60 less 10 is 50 and the card keeps its
// 50. Cash stops at zero (5 less 10 gives 0), and a negative change of -4 adds nothing to 30. For
// custom methods the number ending the name also ends the transaction key, so custom_pay_5 gives
// transaction_no_5, with "00" when the checkout has no transaction_no.
INSTANTIATE_TEST_SUITE_P(
    Methods, SellPaymentsTest,
    ::testing::Values(
        PaymentCase{"CashWithChange", R"({"paymentMethod":"Cash","amountReceived":100,"change":20})",
                    kMethods, R"([{"account_id":5,"amount":80.0,"amountReceived":100.0,"method":"cash"}])",
                    "Cash"},
        PaymentCase{"CardAmountsAsText", R"({"paymentMethod":"card","amountReceived":"80.50","change":"0"})",
                    kMethods, R"([{"account_id":6,"amount":80.5,"amountReceived":80.5,"method":"card"}])",
                    "Visa/Master"},
        PaymentCase{"UnparsableAmountsAreZero", R"({"paymentMethod":"cash","amountReceived":"abc"})",
                    kMethods, R"([{"account_id":5,"amount":0.0,"amountReceived":0.0,"method":"cash"}])",
                    "Cash"},
        PaymentCase{
            "MixedChangeComesOutOfCash",
            R"({"paymentMethod":"Cash + Card","amountReceived":"60","cardAmountReceived":50,"change":10})",
            kMethods,
            R"([{"account_id":5,"amount":50.0,"method":"cash"},{"account_id":6,"amount":50.0,"method":"card"}])",
            " Cash  + Visa/Master"},
        PaymentCase{
            "MixedChangeAboveCashLeavesCashAtZero",
            R"({"paymentMethod":"cash + card","amountReceived":5,"cardAmountReceived":90,"change":10})",
            kMethods,
            R"([{"account_id":5,"amount":0.0,"method":"cash"},{"account_id":6,"amount":90.0,"method":"card"}])",
            " Cash  + Visa/Master"},
        PaymentCase{
            "MixedWithoutChangeKeepsBothAmounts",
            R"({"paymentMethod":"cash + card","amountReceived":30,"cardAmountReceived":50,"change":-4})",
            kMethods,
            R"([{"account_id":5,"amount":30.0,"method":"cash"},{"account_id":6,"amount":50.0,"method":"card"}])",
            " Cash  + Visa/Master"},
        PaymentCase{
            "MixedWithoutMethodsFallsBackToAccountsOneAndTwo",
            R"({"paymentMethod":"cash + card","amountReceived":30,"cardAmountReceived":50})",
            {},
            R"([{"account_id":1,"amount":30.0,"method":"cash"},{"account_id":2,"amount":50.0,"method":"card"}])",
            " Unknown  + Unknown"},
        PaymentCase{
            "CustomMethodWithTransaction",
            R"({"paymentMethod":"custom_pay_2","amountReceived":40,"change":0,"transaction_no":"TX-9"})",
            kMethods,
            R"([{"account_id":7,"amount":40.0,"amountReceived":40.0,"method":"custom_pay_2","transaction_no_2":"TX-9"}])",
            "Talabat"},
        PaymentCase{
            "CustomMethodEmptyTransactionTakesLocalTime",
            R"({"paymentMethod":"custom_pay_2","amountReceived":40,"transaction_no":""})", kMethods,
            R"([{"account_id":7,"amount":40.0,"amountReceived":40.0,"method":"custom_pay_2","transaction_no_2":"20240501103000"}])",
            "Talabat"},
        PaymentCase{
            "CustomMethodWithoutTransactionKey", R"({"paymentMethod":"custom_pay_2","amountReceived":40})",
            kMethods,
            R"([{"account_id":7,"amount":40.0,"amountReceived":40.0,"method":"custom_pay_2","transaction_no_2":"00"}])",
            "Talabat"},
        PaymentCase{
            "UnknownMethodUsesTheStandBy", R"({"paymentMethod":"custom_pay_5","amountReceived":12})",
            kMethods,
            R"([{"account_id":1,"amount":12.0,"amountReceived":12.0,"method":"custom_pay_5","transaction_no_5":"00"}])",
            "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null sellId stands for a sale not stored before. The checkout carries shipping, table and
// waiter values whatever the service, so the tests can see which of them saleMap() leaves out.
Json checkoutFor(const char* service, const char* isFrom, Json sellId = nullptr) {
    Json checkout = Json::parse(R"({
        "locationId": 1, "descriptions": {"12": "no ice"}, "paymentMethod": "cash",
        "contact_id": 4, "discount": 1.5, "discountType": "fixed", "finalTotal": 48.5,
        "waiter_id": 8, "table_id": 3, "serviceCharge": 10.0,
        "shipping_address": "Zone 12", "shipping_details": "Call first"})");
    checkout["selectedServiceId"] = service;
    checkout["isFrom"] = isFrom;
    checkout["sellId"] = std::move(sellId);
    return checkout;
}

// Listed in the order saleMap() writes them, not alphabetically. Keep that order when adding a
// key.
const std::vector<std::string> kCommonKeys = {
    "change_return", "is_direct_sale", "pay_method_label",    "contact_id",   "discount_amount",
    "discount_type", "final_total",    "invoice_no",          "is_quotation", "is_suspend",
    "location_id",   "payments",       "sale_note",           "products",     "res_waiter_id",
    "status",        "tax_rate_id",    "types_of_service_id", "description"};

// The extra keys go after the common ones, as saleMap() appends what belongs to a service after
// "description".
std::vector<std::string> withKeys(std::vector<std::string> extra) {
    std::vector<std::string> keys = kCommonKeys;
    keys.insert(keys.end(), extra.begin(), extra.end());
    return keys;
}

TEST(SellSaleMapTest, KeysAndValuesByTypeOfService) {
    SellPayloadBuilder::Payments payments;
    payments.label = "Cash";
    struct Case {
        const char* service;
        const char* isFrom;
        Json sellId;
        std::vector<std::string> keys;
        Json waiter;
    };
    // Service 1 gets shipping_status just for a "place orders" checkout without a sale id; the
    // "17" row and the "paid" row lose it. Services 2 and 5 get the waiter "0", as text, although
    // the checkout names waiter 8. Service 5 adds no keys of its own.
    const std::vector<Case> cases = {
        {"1", "place orders", nullptr,
         withKeys({"shipping_charge", "shipping_status", "shipping_address", "shipping_details"}), 8},
        {"1", "place orders", "17", withKeys({"shipping_charge", "shipping_address", "shipping_details"}), 8},
        {"1", "paid", nullptr, withKeys({"shipping_charge", "shipping_address", "shipping_details"}), 8},
        {"2", "paid", nullptr, withKeys({"packing_charge"}), "0"},
        {"3", "place orders", nullptr, withKeys({"res_table_id"}), 8},
        {"5", "paid", nullptr, kCommonKeys, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.isFrom + " " + c.sellId.dump());
        const Json sale =
            SellPayloadBuilder::saleMap(checkoutFor(c.service, c.isFrom, c.sellId), payments, Json::array());
        EXPECT_EQ(keysOf(sale), c.keys);
        EXPECT_EQ(sale["res_waiter_id"], c.waiter);
        // Depends on the origin alone: an order being placed is suspended, even with sale id "17",
        // and a paid one is not.
        EXPECT_EQ(sale["is_suspend"], std::string(c.isFrom) == "paid" ? 0 : 1);
        EXPECT_EQ(sale["invoice_no"], "W00001");
        EXPECT_EQ(sale["sale_note"], "This was the Cash");
        EXPECT_EQ(sale["types_of_service_id"], c.service);
        EXPECT_EQ(sale["status"], "final");
        EXPECT_EQ(sale["description"], Json::parse(R"({"12":"no ice"})"));
        // The default equals the expected value, so this and the next two checks pass when the key
        // is absent. Whether it should be there is settled by the key list above.
        EXPECT_EQ(sale.value("shipping_status", Json("ordered")), "ordered");
        EXPECT_EQ(sale.value("packing_charge", Json(10.0)), 10.0);
        EXPECT_EQ(sale.value("res_table_id", Json(3)), 3);
        // The stores read the same map back.
        const SellModel model = SellModel::fromJson(sale);
        // Service ids travel as text and come back as numbers, so each case's service must be
        // numeric for stoll.
        EXPECT_EQ(model.typesOfServiceId, std::stoll(c.service));
    }
}

TEST(SellSaleMapTest, MissingRequiredCheckoutValuesThrow) {
    SellPayloadBuilder::Payments payments;
    for (const char* key : {"locationId", "descriptions"}) {
        Json checkout = checkoutFor("2", "paid");
        checkout.erase(key);
        // Any exception type will do for a missing key; the wrong kind of value below must raise
        // JsonKindError in particular.
        EXPECT_ANY_THROW(SellPayloadBuilder::saleMap(checkout, payments, Json::array())) << key;
    }
    Json checkout = checkoutFor("2", "paid");
    checkout["descriptions"] = "text";
    EXPECT_THROW(SellPayloadBuilder::saleMap(checkout, payments, Json::array()), JsonKindError);
}

// The discount arrives as the text "2" and leaves as the number 2.0. It lowers unit_price_inc_tax
// from 12 to 10, while unit_price and unit_price_before_discount stay at 12. Prices are per unit:
// the quantity of 2 multiplies none of them.
TEST(SellLineEntryTest, KeysInOrderFromLineProductAndVariation) {
    CartLine line = CartLine::fromJson(Json::parse(
        R"({"variationId":31,"quantity":2,"price":12,"description":"hot","discount":"2","discount_type":"fixed"})"));
    ProductModel product;
    product.id = 9;
    product.name = "Karak";
    product.type = "single";
    // Fills both product_unit_id and sub_unit_id in the expected entry.
    product.unitId = 4;
    product.enableStock = true;
    product.productCustomField1 = "كرك";
    VariationModel variation;
    // The product and variation ids agree with those of the product and the line, as they would
    // for a real cart line.
    variation.productId = 9;
    variation.variationId = 31;
    variation.variationName = "Large";

    const Json entry = SellPayloadBuilder::lineEntry(line, variation, product, "1 Year");

    EXPECT_EQ(entry.dump(), Json::parse(R"({"discount_amount":2.0,"discount_type":"fixed","enable_stock":true,
        "item_tax":0,"warranty_duration":"1 Year","line_discount_amount":2.0,"line_discount_type":"fixed",
        "product_id":9,"product_type":"single","product_unit_id":4,"quantity":2.0,"sub_unit_id":4,"tax_id":"",
        "unit_price_before_discount":12.0,"unit_price":12.0,"unit_price_inc_tax":10.0,"variation_id":31,
        "product_name":"Karak","product_name_arabic":"كرك","variation_name":"Large","description":"hot"})")
                                .dump());
}

} // namespace
