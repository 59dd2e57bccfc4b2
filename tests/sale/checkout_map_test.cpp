/*
 * Pins the JSON maps that CheckoutMap builds from the panel's values, for placing an order and for
 * paying at once by a custom method. Sample values are altered per test and the whole map is
 * mostly compared as text, so key order, null against "" and 0 against 0.0 all count. The type of
 * service id runs through both paths: it is copied into the map, and for a custom payment it also
 * picks the method, without which there is no map.
 */
#include "sale/checkout_map.h"

#include "pos_test.h"

#include <gtest/gtest.h>

namespace {

class CheckoutMapTest : public PosTest {
protected:
    // Returns a fresh copy, so a test may change fields freely. The total's excess beyond two
    // decimals has to disappear on the way into the map: 19.500004 comes out as 19.5.
    CheckoutMap::PanelValues values() const {
        CheckoutMap::PanelValues v;
        v.finalTotal = 19.500004;
        v.appliedDiscount = 10;
        v.discountType = "percentage";
        v.serviceCharge = 3.5;
        v.cart = Json::parse(R"([{"variationId":5,"price":12.0,"quantity":1.0}])");
        v.typeOfServiceId = "1";
        v.locationId = 1;
        v.contactId = 4;
        v.waiterId = 8;
        return v;
    }
};

} // namespace

TEST_F(CheckoutMapTest, PlaceOrderKeysAndKinds) {
    // amountReceived is the whole number 0 while change is the real 0.0, and the service charge
    // appears twice, as serviceCharge and as charge.
    const Json a = CheckoutMap::placeOrder(values());
    EXPECT_EQ(
        a.dump(),
        R"({"sellId":null,"finalTotal":19.5,"discount":10.0,"discountType":"percentage","serviceCharge":3.5,)"
        R"("selectedVariations":[{"variationId":5,"price":12.0,"quantity":1.0}],"selectedServiceId":"1",)"
        R"("amountReceived":0,"change":0.0,"paymentMethod":"cash","locationId":1,"isFrom":"place orders",)"
        R"("contact_id":4,"charge":3.5,"waiter_id":8,"table_id":null,"descriptions":{},"status":"final"})");

    CheckoutMap::PanelValues edited = values();
    edited.saleId = "17";
    // The two cleared optionals come out differently: no type of service becomes an empty text, no
    // location becomes null.
    edited.typeOfServiceId.reset();
    edited.locationId.reset();
    // The shipping details travel as one string holding JSON text, hence the escaped quotes below,
    // and the two shipping keys sit between isFrom and contact_id.
    const Json b = CheckoutMap::placeOrderWithShipping(
        edited, R"({"zone_number":"12","street_number":"","building_number":"","coord_y":"","coord_x":""})",
        "");
    EXPECT_EQ(
        b.dump(),
        R"({"sellId":"17","finalTotal":19.5,"discount":10.0,"discountType":"percentage","serviceCharge":3.5,)"
        R"("selectedVariations":[{"variationId":5,"price":12.0,"quantity":1.0}],"selectedServiceId":"",)"
        R"("amountReceived":0,"change":0.0,"paymentMethod":"cash","locationId":null,"isFrom":"place orders",)"
        R"("shipping_details":"{\"zone_number\":\"12\",\"street_number\":\"\",\"building_number\":\"\",)"
        R"(\"coord_y\":\"\",\"coord_x\":\"\"}","shipping_address":"",)"
        R"("contact_id":4,"charge":3.5,"waiter_id":8,"table_id":null,"descriptions":{},"status":"final"})");
}

TEST_F(CheckoutMapTest, PayNowWithACustomMethod) {
    // A fixed clock makes the generated transaction number predictable.
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 9, 5, 7));
    Clock::setInstance(&clock);
    CheckoutMap::PanelValues v = values();
    v.typeOfServiceId = "10";
    v.finalTotal = 34.0;

    // The received amount equals the final total, so the change is 0.0.
    const auto c = CheckoutMap::payNowCustom(v, "TX-9", false);
    ASSERT_TRUE(c);
    EXPECT_EQ(
        c->dump(),
        R"({"sellId":null,"finalTotal":34.0,"discount":10.0,"discountType":"percentage","serviceCharge":3.5,)"
        R"("selectedVariations":[{"variationId":5,"price":12.0,"quantity":1.0}],"selectedServiceId":"10",)"
        R"("amountReceived":34.0,"change":0.0,"paymentMethod":"custom_pay_7","transaction_no":"TX-9",)"
        R"("locationId":1,"isFrom":"paid","contact_id":4,"descriptions":{},"print_invoice":false})");

    // An entry of "0" or nothing counts as not typed and is replaced by the clock's time, from
    // year down to second: 1 May 2024, 09:05:07 gives 20240501090507.
    for (const char* untyped : {"0", ""}) {
        const auto stamped = CheckoutMap::payNowCustom(v, untyped, true);
        ASSERT_TRUE(stamped);
        EXPECT_EQ((*stamped)["transaction_no"], "20240501090507") << "'" << untyped << "'";
        EXPECT_EQ((*stamped)["print_invoice"], true);
    }
    // The entry is compared as text, not as a number, so "00" is kept.
    EXPECT_EQ(CheckoutMap::payNowCustom(v, "00", true).value()["transaction_no"], "00");
}

TEST_F(CheckoutMapTest, CustomMethodNames) {
    // The method number is the id less 3, so 4 gives custom_pay_1 and 13 gives custom_pay_10. Ids
    // below 4 and text that is not a whole number, even "4.0", give none.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"4", "custom_pay_1"}, {"10", "custom_pay_7"}, {"13", "custom_pay_10"}, {"3", std::nullopt},
        {"1", std::nullopt},   {"0", std::nullopt},    {"-4", std::nullopt},    {"", std::nullopt},
        {"abc", std::nullopt}, {"4.0", std::nullopt},
    };
    for (const auto& [id, method] : cases)
        EXPECT_EQ(CheckoutMap::customMethod(id), method) << "'" << id << "'";
    CheckoutMap::PanelValues v = values();
    v.typeOfServiceId = "2";
    // Type 2 has no custom method, so the result is empty and callers must test it before use.
    EXPECT_FALSE(CheckoutMap::payNowCustom(v, "1", true));
}
