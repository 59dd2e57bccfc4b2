/*
 * Stores sales through the controllers and checks what ViewOrderState shows for them: the figures,
 * the names looked up by id and the order lines. The fixture fills the store with the people,
 * table and products the sales point at, each test stores its own sale, and settled() opens the
 * view and waits for its reads to end. The getters are compared after that, because the view fills
 * in piece by piece while events run.
 */
#include "state/orders/view_order_state.h"

#include "controller/contact_controller.h"
#include "controller/sell_controller.h"
#include "pos_test.h"
#include "sale_fixture.h"
#include "stored_orders.h"

#include <QTest>

namespace {

class ViewOrderStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        seedSaleCatalogue(2, {});
        Contact customer;
        customer.id = 1;
        customer.type = "customer";
        customer.name = "Walk-In";
        customer.mobile = "5550001";
        runTask(ContactController().addContact(customer));
        // A contact that exists but has the wrong type, so a sale can point at it and still have
        // no customer to show.
        Contact supplier;
        supplier.id = 8;
        supplier.type = "supplier";
        supplier.name = "Grain Co";
        supplier.mobile = "5550008";
        runTask(ContactController().addContact(supplier));
        seedWaiter(2, "Ali");
        seedTable(7, "Terrace 7");
    }

    // The view's state once every read has ended.
    static void settled(ViewOrderState& state) {
        state.open();
        // A failed ASSERT leaves only this helper, so after a timeout the caller's checks still
        // run, on a half-read view. A missing sale ends the wait by itself; a shown one also needs
        // customer, staff and lines done.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return state.phase() == ViewOrderState::Phase::missing ||
                       (state.phase() == ViewOrderState::Phase::shown && state.customerRead() &&
                        state.staffRead() && state.linesPhase() != ViewOrderState::LinesPhase::loading);
            },
            10000));
    }
};

} // namespace

TEST_F(ViewOrderStateTest, FiguresPeopleAndLines) {
    // The first line resolves: 2 at 10.5 gives the 21.00 expected below. The second asks product 2
    // for a variation it lacks and drops out of the list.
    SellModel sell = orderSale(3, {orderLine(1, 101, 2, 10.5), orderLine(2, 999, 1, 4)});
    sell.finalTotal = 25;
    sell.resWaiterId = 2;
    sell.resTableId = 7;
    sell.shippingCharge = 0;
    sell.packingCharge = 1.5;
    const long long id = storeOrder(sell);
    ViewOrderState state(id);
    settled(state);
    EXPECT_EQ(state.title(), "Invoice #" + std::to_string(id));
    ASSERT_EQ(state.phase(), ViewOrderState::Phase::shown);
    EXPECT_EQ(state.figures(),
              (std::vector<std::pair<std::string, std::string>>{{"Invoice No", "W00001"},
                                                                {"Final Total", "﷼ 25.0"},
                                                                {"Discount", "fixed 0.0"},
                                                                {"Shipping Charge", "0.0 "},
                                                                {"Packing Charge", "1.5 "}}));
    EXPECT_EQ(state.customerName(), "Walk-In");
    EXPECT_EQ(state.customerPhone(), "5550001");
    EXPECT_EQ(state.waiterColumn(), "Ali");
    EXPECT_EQ(state.tableColumn(), "Terrace 7");
    ASSERT_EQ(state.lines().size(), 1u) << "variation 999 is not among product 2's";
    EXPECT_EQ(ViewOrderState::lineTexts(state.lines()[0]),
              (std::vector<std::string>{"Product 1", "2.0", "﷼ 10.50", "﷼ 21.00"}));
}

TEST_F(ViewOrderStateTest, SupplierNoStaffNoLinesAndMissingSale) {
    SellModel sell = orderSale(4, {orderLine(2, 999, 1, 4)});
    sell.contactId = 8;
    const long long id = storeOrder(sell);
    ViewOrderState state(id);
    settled(state);
    EXPECT_EQ(state.customerName(), "N/A") << "a supplier is not a customer";
    EXPECT_EQ(state.customerPhone(), "N/A");
    EXPECT_EQ(state.waiterColumn(), "");
    EXPECT_EQ(state.tableColumn(), "");
    EXPECT_EQ(state.linesPhase(), ViewOrderState::LinesPhase::empty);

    runTask(SellController().deleteSell(id));
    // A new state is opened on the deleted id, so the missing phase comes from the store and not
    // from what the first view had read.
    ViewOrderState gone(id);
    settled(gone);
    EXPECT_EQ(gone.phase(), ViewOrderState::Phase::missing);
    EXPECT_EQ(gone.missingText(), "No order found with ID: " + std::to_string(id) + ".");
}
