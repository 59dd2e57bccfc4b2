/*
 * Checks how a stored sale becomes the JSON map from which it is reopened. Helpers build sample
 * models, and OrderEditMap::build turns them into one of two variants: both share a head, then one
 * adds custom_price and charge, the other charge and payments. Stored line prices already have
 * their discount taken off, so the build has to work the original price out again. A fake clock is
 * installed before each test because a payment entry may carry a time stamp.
 */
#include "sale/order_edit_map.h"

#include "pos_test.h"

namespace {

// storedPrice is the price after the line discount, which is what reopenedPrice starts from, and
// both price fields get it. The product id differs from the variation id, 101 giving 1, so mixing
// them up would show in the map.
ProductSellModel line(long long variationId, double quantity, double storedPrice,
                      std::string discountType = "fixed", double discount = 0,
                      std::optional<std::string> description = std::nullopt) {
    ProductSellModel l;
    l.productId = variationId - 100;
    l.quantity = quantity;
    l.unitPrice = storedPrice;
    l.unitPriceIncTax = storedPrice;
    l.variationId = variationId;
    l.lineDiscountAmount = discount;
    l.lineDiscountType = std::move(discountType);
    l.description = std::move(description);
    return l;
}

// Both lines reopen at 10.0: 8.0 plus the fixed 2, and 9.0 divided by 0.9 for the 10 percent. The
// payments of 10 and 20.5 add up to the final total.
SellModel editedSale() {
    SellModel s;
    s.id = 42;
    s.invoiceNo = "W00042";
    s.contactId = 7;
    s.discountAmount = 2;
    s.discountType = "fixed";
    s.finalTotal = 30.5;
    s.isSuspend = 1;
    s.locationId = 1;
    s.resWaiterId = 3;
    s.resTableId = 9;
    s.typesOfServiceId = 3;
    s.packingCharge = 0;
    s.shippingCharge = 4;
    s.products = {line(101, 2.0, 8.0, "fixed", 2, "no onions"), line(102, 2.5, 9.0, "percentage", 10)};
    s.payments = {PaymentModel{5, 10, "cash", "Cash", std::nullopt},
                  PaymentModel{7, 20.5, "custom_pay_2", "Talabat", std::nullopt}};
    return s;
}

class OrderEditMapTest : public PosTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the fake clock is the last thing installed before the
        // test body starts.
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    // Held as a member so that it lives as long as the test that reads the time through the
    // installed pointer.
    FakeClock m_clock{DateTime::fromLocal(2026, 3, 4, 5, 6, 7)};
};

} // namespace

// Both variants, dumped whole: key order and 2.0 against 2 matter to the
// sales screen and to the console line.
TEST_F(OrderEditMapTest, WholeMapInBothVariants) {
    // The head ends in a comma because the variant's own keys follow it. A quantity of 2.5 lists
    // variation 102 three times, as a started unit counts as a whole one. The sale and service ids
    // become text, while the contact, table and waiter ids stay numbers.
    const std::string head =
        R"({"id":"42","invoice_no":"W00042","contact_id":7,"discount_amount":2.0,"discount_type":"fixed",)"
        R"("final_total":30.5,"is_suspend":1,"location_id":1,"res_waiter_id":3,"res_table_id":9,)"
        R"("types_of_service_id":"3","products":[)"
        R"({"variationId":101,"price":10.0,"quantity":2.0,"description":"no onions","discount":2.0,"discount_type":"fixed"},)"
        R"({"variationId":102,"price":10.0,"quantity":2.5,"description":null,"discount":10.0,"discount_type":"percentage"}],)"
        R"("product":["101:2.0","102:2.5"],"collections_product":[101,101,102,102,102],)";
    EXPECT_EQ(OrderEditMap::build(editedSale(), OrderEditMap::Variant::runningOrders).dump(),
              head + R"("custom_price":{"101":10.0,"102":10.0},"charge":4.0})");
    // Here the custom_pay_2 payment gets transaction_no_2, filled from the fixed clock; the cash
    // payment gets no such key.
    EXPECT_EQ(OrderEditMap::build(editedSale(), OrderEditMap::Variant::withPayments).dump(),
              head +
                  R"("charge":4.0,"payments":[{"account_id":5,"amount":10.0,"method":"cash","label":"Cash"},)"
                  R"({"account_id":7,"amount":20.5,"method":"custom_pay_2","label":"Talabat",)"
                  R"("transaction_no_2":"20260304050607"}]})");
}

TEST_F(OrderEditMapTest, ReopenedPrices) {
    struct Case {
        const char* name;
        ProductSellModel line;
        double price;
    };
    // Undoing a percentage means dividing by 1 less the discount's share, which is 0 at 100
    // percent and negative at 150, so those lines keep the stored price.
    const Case cases[] = {
        {"fixed adds the discount back", line(1, 1, 8.0, "fixed", 2), 10.0},
        {"percentage divides it out", line(1, 1, 9.0, "percentage", 10), 10.0},
        {"other types keep the stored price", line(1, 1, 9.0, "none", 10), 9.0},
        {"a fixed discount above the price was stored at 0", line(1, 1, 0.0, "fixed", 12), 12.0},
        {"100 % keeps the stored price", line(1, 1, 0.0, "percentage", 100), 0.0},
        {"above 100 % keeps the stored price", line(1, 1, 3.0, "percentage", 150), 3.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderEditMap::reopenedPrice(c.line), c.price) << c.name;
}

TEST_F(OrderEditMapTest, ChargeAndLineLists) {
    SellModel s = editedSale();
    s.packingCharge = 3;
    // Shipping is still 4 here, yet packing's 3.0 wins. Shipping is used when packing is 0, and
    // with both at 0 the charge is null.
    EXPECT_EQ(OrderEditMap::charge(s), Json(3.0)) << "packing first";
    s.packingCharge = 0;
    s.shippingCharge = 0;
    EXPECT_TRUE(OrderEditMap::charge(s).is_null());

    // One variation on two lines: the later price wins in custom_price, both
    // lines count in the lists; a quantity of 0 adds nothing.
    s.products = {line(101, 1.0, 5.0), line(101, 0.0, 7.0), line(103, 0.5, 1.0)};
    s.payments.clear();
    const Json running = OrderEditMap::build(s, OrderEditMap::Variant::runningOrders);
    EXPECT_EQ(running["custom_price"].dump(), R"({"101":7.0,"103":1.0})");
    // Started units round up: 1.0 and 0.5 add one entry each and 0.0 adds none, so 101 appears
    // once.
    EXPECT_EQ(running["collections_product"].dump(), "[101,103]");
    EXPECT_EQ(running["product"].dump(), R"(["101:1.0","101:0.0","103:0.5"])");
    EXPECT_FALSE(running.contains("payments"));
    EXPECT_TRUE(running["charge"].is_null());
    // This variant keeps the payments key even with nothing to list, while the other one leaves it
    // out.
    EXPECT_EQ(OrderEditMap::build(s, OrderEditMap::Variant::withPayments)["payments"], Json::array());
}
