/*
 * Checks the JSON that OrderPrintPayload builds from a sale, for the normal print and for the
 * ticket of a deleted order. Both share the sale's outer fields but treat lines differently: the
 * print drops a line whose variation or product cannot be found, the delete ticket keeps it.
 * Payloads are compared as dumped text, so key order and number form (18.0 or 18) count too. The
 * clock is fixed because one field is made from the current time.
 */
#include "controller/order_print_payload.h"

#include "pos_test.h"
#include "sale_fixture.h"

namespace {

// The two ids are independent, so a line can name a product its variation does not belong to. The
// amounts agree: 11 less the discount of 2 is 9, and two of them make the sale's total of 18.
ProductSellModel saleLine(long long productId, long long variationId) {
    ProductSellModel l;
    l.id = variationId * 10;
    l.productId = productId;
    l.productType = "single";
    l.productUnitId = 3;
    l.quantity = 2;
    l.subUnitId = 3;
    l.unitPrice = 11;
    l.unitPriceIncTax = 9;
    l.variationId = variationId;
    l.discountType = "fixed";
    l.lineDiscountAmount = 2;
    l.lineDiscountType = "fixed";
    l.enableStock = true;
    l.description = "hot";
    return l;
}

SellModel saleWith(std::vector<ProductSellModel> lines) {
    SellModel s;
    s.id = 5;
    s.changeReturn = 1.5;
    s.invoiceNo = "W00005";
    s.contactId = 1;
    s.discountType = "fixed";
    s.finalTotal = 18;
    s.locationId = 1;
    s.resWaiterId = 2;
    s.status = "final";
    s.taxRateId = 0;
    s.shippingCharge = 3;
    s.typesOfServiceId = 1;
    s.payments = {PaymentModel{7, 18, "custom_pay_2", "Talabat", std::nullopt}};
    s.products = std::move(lines);
    return s;
}

class OrderPrintPayloadTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        // The clock is handed over by address, so it lives in the fixture and not in a local
        // variable. Its 2026-01-02 03:04:05 appears in the payload as transaction_no_2
        // "20260102030405".
        Clock::setInstance(&m_clock);
        seedSaleCatalogue(1, {});
    }
    FakeClock m_clock{DateTime::fromLocal(2026, 1, 2, 3, 4, 5)};
};

// Stops inside the open products array; saleTail closes it, so a test puts its expected lines
// between the two.
const std::string saleHead = R"({"sells":{"change_return":1.5,"is_direct_sale":0,"contact_id":1,)"
                             R"("discount_amount":0.0,"discount_type":"fixed","final_total":18.0,)"
                             R"("invoice_no":"W00005","is_quotation":false,"is_suspend":0,"location_id":1,)"
                             R"("payments":[{"account_id":7,"amount":18.0,"method":"custom_pay_2",)"
                             R"("label":"Talabat","transaction_no_2":"20260102030405"}],"products":[)";
const std::string saleTail = R"(],"res_waiter_id":2,"res_table_id":0,"status":"final","tax_rate_id":0,)"
                             R"("types_of_service_id":"1","shipping_charge":3.0,"packing_charge":0.0}})";

} // namespace

// Product 1 with variation 101 is for sale at location 1; variation 102 does
// not exist; a line naming product 9 has a variation whose product is 1.
TEST_F(OrderPrintPayloadTest, PrintLeavesOutLinesWithoutVariationOrProduct) {
    const Json payload = runTask(
        OrderPrintPayload::forPrint(saleWith({saleLine(1, 101), saleLine(1, 102), saleLine(9, 101)})));
    // Of three lines only the first remains. The line's own id and its description "hot" are not
    // printed, and a missing Arabic name is written as null.
    EXPECT_EQ(
        payload.dump(),
        saleHead +
            R"({"discount_amount":0.0,"discount_type":"fixed","enable_stock":true,"item_tax":0,)"
            R"("line_discount_amount":2.0,"line_discount_type":"fixed","product_id":1,"product_type":"single",)"
            R"("product_unit_id":3,"quantity":2.0,"sub_unit_id":3,"tax_id":"","unit_price":11.0,)"
            R"("unit_price_inc_tax":9.0,"variation_id":101,"product_name":"Product 1",)"
            R"("product_name_arabic":null,"variation_name":"Regular"})" +
            saleTail);
}

TEST_F(OrderPrintPayloadTest, DeleteTicketKeepsEveryLineAsStored) {
    const Json payload =
        runTask(OrderPrintPayload::forDeleteTicket(saleWith({saleLine(9, 101), saleLine(1, 102)})));
    const Json& lines = payload["sells"]["products"];
    ASSERT_EQ(lines.size(), 2u);
    // Starts from the line's own JSON, so product_id stays 9 although the name comes from product
    // 1. The names are set in this order because the dumps are compared.
    Json first = saleLine(9, 101).toJson();
    first["variation_name"] = "Regular";
    first["product_name"] = "Product 1"; // through the variation's product, not the line's
    EXPECT_EQ(lines[0].dump(), first.dump());
    EXPECT_EQ(lines[1].dump(), saleLine(1, 102).toJson().dump()) << "no variation: nothing added";
    EXPECT_FALSE(lines[0].contains("product_name_arabic"));

    // With the lines emptied, the rest must equal the same head and tail as the print.
    Json outer = payload;
    outer["sells"]["products"] = Json::array();
    EXPECT_EQ(outer.dump(), saleHead + saleTail);
}
