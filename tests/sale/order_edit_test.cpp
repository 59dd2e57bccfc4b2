/*
 * Checks how OrderEdit reads the map of a stored sale back into typed fields. Two keys decide the
 * outcome: a products array and a whole-number contact_id. With both present, each other key is
 * taken on its own and left empty if it is absent or of the wrong kind. Without them the result is
 * a blank new sale, and a log line says so.
 */
#include "sale/order_edit.h"

#include "pos_test.h"

#include <gtest/gtest.h>

TEST(OrderEditTest, TakesTheTenKeysOfAStoredSale) {
    // The keys invoice_no, final_total, is_suspend and location_id are in the map as well, but
    // they are not among the ten.
    const Json map = Json::parse(R"({
        "products": [{"variationId":5,"price":12.0,"quantity":2.0,"discount":1.0,"discount_type":"fixed",
                      "description":"no ice"}],
        "types_of_service_id": "3", "id": "17", "discount_amount": 10.0, "discount_type": "percentage",
        "contact_id": 4, "res_table_id": 2, "res_waiter_id": 8, "charge": 3.5,
        "payments": [{"method":"cash","amount":20.0}],
        "invoice_no": "W00017", "final_total": 40.0, "is_suspend": 1, "location_id": 1})");

    const OrderEdit edit = OrderEdit::fromMap(map);

    // Comparing text shows that the products pass through unchanged, with their key order and with
    // 12.0 still a real number.
    EXPECT_EQ(edit.cart.dump(), map["products"].dump());
    EXPECT_EQ(edit.typeOfServiceId, "3");
    EXPECT_EQ(edit.saleId, "17");
    EXPECT_EQ(edit.discountAmount, 10.0);
    EXPECT_EQ(edit.discountType, "percentage");
    EXPECT_EQ(edit.contactId, 4);
    EXPECT_EQ(edit.tableId, 2);
    EXPECT_EQ(edit.waiterId, 8);
    EXPECT_EQ(edit.charge, 3.5);
    // Stops the test here if payments is empty, as the next line dereferences it.
    ASSERT_TRUE(edit.payments);
    EXPECT_EQ(edit.payments->dump(), R"([{"method":"cash","amount":20.0}])");
}

TEST(OrderEditTest, OptionalKeysAbsentNullOrOfAnotherKind) {
    // In the third set the values have another kind than expected: "2" for a table id, 8.5 for a
    // waiter id, a single object in place of the payments array. None of them is converted.
    const std::pair<const char*, const char*> extras[] = {
        {"absent", R"({})"},
        {"null", R"({"types_of_service_id":null,"id":null,"discount_amount":null,"discount_type":null,
                    "res_table_id":null,"res_waiter_id":null,"charge":null,"payments":null})"},
        {"other kinds",
         R"({"types_of_service_id":[3],"id":{"n":1},"discount_amount":"10","discount_type":true,
                           "res_table_id":"2","res_waiter_id":8.5,"charge":"3.5","payments":{"method":"cash"}})"},
    };
    for (const auto& [name, extra] : extras) {
        Json map = Json::parse(extra);
        // The two required keys are valid in each round, so only the optional ones vary, and a bad
        // one must not turn the sale into a new one.
        map["products"] = Json::array();
        map["contact_id"] = 4;
        const OrderEdit edit = OrderEdit::fromMap(map);
        EXPECT_EQ(edit.contactId, 4) << name;
        // One filled field is enough to fail, since the optionals are tested for presence and not
        // for value.
        EXPECT_FALSE(edit.typeOfServiceId || edit.saleId || edit.discountAmount || edit.discountType ||
                     edit.tableId || edit.waiterId || edit.charge || edit.payments)
            << name;
    }
    // Ids written as whole numbers are taken in decimal; whole numbers count as reals.
    const OrderEdit numeric =
        OrderEdit::fromMap(Json::parse(R"({"products":[],"contact_id":1,"id":17,"types_of_service_id":2,
                                          "discount_amount":5,"charge":0})"));
    EXPECT_EQ(numeric.saleId, "17");
    EXPECT_EQ(numeric.typeOfServiceId, "2");
    EXPECT_EQ(numeric.discountAmount, 5.0);
    // A charge of 0 is present and stays 0.0, which differs from having no charge.
    EXPECT_EQ(numeric.charge, 0.0);
}

TEST(OrderEditTest, WithoutProductsOrContactItOpensANewSale) {
    // The maps break one requirement at a time: products missing, null or an object, the contact
    // missing or given as "4" or 4.0. The last is no object at all.
    const char* maps[] = {
        R"({"contact_id":4,"id":"17"})",
        R"({"products":null,"contact_id":4,"id":"17"})",
        R"({"products":{"variationId":5},"contact_id":4,"id":"17"})",
        R"({"products":[{"variationId":5}],"id":"17"})",
        R"({"products":[{"variationId":5}],"contact_id":"4","id":"17"})",
        R"({"products":[{"variationId":5}],"contact_id":4.0,"id":"17"})",
        R"([1,2])",
    };
    for (const char* text : maps) {
        // Created anew in each round, so a message logged for an earlier map cannot satisfy the
        // check for this one.
        LogCapture log;
        const OrderEdit edit = OrderEdit::fromMap(Json::parse(text));
        EXPECT_TRUE(edit.cart.is_array() && edit.cart.empty()) << text;
        // 1 is the contact a new sale starts with, so the 4 in the map must not come through.
        EXPECT_EQ(edit.contactId, 1) << text;
        EXPECT_FALSE(edit.saleId) << text << ": the stored sale must not be overwritten by a new one";
        EXPECT_TRUE(log.contains("starting a new sale")) << text;
    }
}
