/*
 * Drives an OrderCardState over a sale stored in the test database, with fakes in place of its
 * reads, its status writes and the waiter's message sender. A status change goes from
 * _updateStatus to the write, then to the card's own state and the notification, and a card whose
 * lines are all complete shrinks after that. Tests hold answers back in the fakes and release them
 * in a chosen order to look at the states in between. Refusals and exceptions show up as recorded
 * shell messages, and the sale's line ids come from the store.
 */
#include "state/kitchen_display/order_card_state.h"

#include "controller/sell_controller.h"
#include "fake_kitchen_calls.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "kitchen_fixture.h"
#include "pos_test.h"
#include "recording_shell_events.h"

#include <QTest>

namespace {

// A card whose rows are still loading gives the same empty list as a card without rows, so wait
// for rows() first where the difference matters.
std::vector<std::string> rowNames(const OrderCardState& card) {
    std::vector<std::string> names;
    for (const auto& row : card.rows().value_or(std::vector<OrderCardState::Row>{}))
        names.push_back(row.name);
    return names;
}

} // namespace

class OrderCardStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        ShellEvents::install(&m_shell);
        seedKitchenCatalogue(4);
        m_calls = std::make_shared<FakeOrderCardCalls>();
    }
    void TearDown() override {
        // The card goes first, while the shell events it may report to are still installed and the
        // base fixture is still up.
        m_card.reset();
        ShellEvents::uninstall(&m_shell);
        PosTest::TearDown();
    }

    // A card over a stored held sale, once its names and rows are in.
    OrderCardState& card(SellModel sale) {
        // From here on the sale is the stored copy, whose line ids are the ones lineId() hands out
        // and _updateStatus expects.
        sale = storedSale(std::move(sale));
        m_card = std::make_unique<OrderCardState>(
            sale, [this] { ++m_completions; }, OrderCardState::Collaborators{m_calls, m_senders.factory()});
        // Table 7 and service 1 are waited for whatever the sale itself refers to; they show that
        // the name lists have arrived, even for a sale with table 0 and service 5.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return m_card->rows() && m_card->tableName(7) && m_card->serviceName(1); }));
        return *m_card;
    }
    // The local store keeps no line states: they are put back as given.
    static SellModel storedSale(SellModel sale) {
        const long long id = storeHeldSales({sale}).front();
        SellModel stored = runTask(SellController().getSells(id)).front();
        // States are matched by position, so the store has to return the lines in the order in
        // which they were given.
        for (size_t i = 0; i < stored.products.size(); ++i)
            stored.products[i].preparingStatus = sale.products[i].preparingStatus;
        return stored;
    }
    // The address goes into the process-wide settings, where the card looks it up at each change,
    // so a test may set it before or after building the card.
    static void setWaiter(const std::string& address) {
        Settings::instance().setString(SettingsKeys::waiterIpAddress, address);
    }
    long long lineId(size_t index) const { return m_card->order().products.at(index).id; }

    RecordingShellEvents m_shell;
    std::shared_ptr<FakeOrderCardCalls> m_calls;
    RecordingWaiterSenders m_senders;
    std::unique_ptr<OrderCardState> m_card;
    int m_completions = 0;
};

TEST_F(OrderCardStateTest, RowsNameVariationsAndLeaveUnlistedProductsOff) {
    // Product 9 is not in the catalogue: no row, but it still counts.
    OrderCardState& c = card(heldSale({1, 2, 9}, 7, 1, {"PREPARING", "Hold", "bogus"}));
    EXPECT_EQ(rowNames(c), (std::vector<std::string>{"Product 1", "Product 2 - Regular"}));
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::preparing);
    EXPECT_EQ(c.statusOf(lineId(1)), ProductStatus::hold);
    // "bogus" is no known state and reads as waiting, which also keeps the order from counting as
    // completed.
    EXPECT_EQ(c.statusOf(lineId(2)), ProductStatus::waiting);
    EXPECT_EQ(c.rows()->at(1).kitchenStatus, "Hold") << "the row carries the stored text";
    EXPECT_EQ(c.rows()->at(0).quantity, 1.5);
    EXPECT_EQ(c.tableName(7), "Patio");
    EXPECT_EQ(c.serviceName(1), "Dine In");
    EXPECT_FALSE(c._allItemsCompleted());
}

TEST_F(OrderCardStateTest, NamesArrivingDuringALoadLeaveTheRowsToIt) {
    OrderCardState& c = card(heldSale({1, 2}, 7, 1));
    int loads = 0;
    // Connected after card() has waited for the first load, so the counter sees only additional
    // loads.
    QObject::connect(&c, &OrderCardState::rowsLoading, [&] { ++loads; });
    // Lets the event loop run for a while, so that a reload queued by the arriving names would
    // have time to show itself.
    QTest::qWait(20);
    EXPECT_EQ(m_calls->tableReads, 1);
    EXPECT_EQ(m_calls->serviceReads, 1);
    EXPECT_EQ(m_calls->catalogueReads, 1) << "the rows load once; the names are the header's";
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(rowNames(c), (std::vector<std::string>{"Product 1", "Product 2 - Regular"}));
}

TEST_F(OrderCardStateTest, AFailedReadLeavesEveryLineOffWithItsConsoleLine) {
    // Set before the card is built, so that its very first catalogue read fails.
    m_calls->catalogueError = "disk gone";
    LogCapture log;
    const SellModel sale = storedSale(heldSale({1, 2}, 7, 1));
    m_card = std::make_unique<OrderCardState>(
        sale, [] {}, OrderCardState::Collaborators{m_calls, m_senders.factory()});
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_card->rows() && m_card->tableName(7); }));
    EXPECT_TRUE(m_card->rows()->empty());
    int failures = 0;
    for (const std::string& line : log.lines())
        failures += line == "Error fetching product details: disk gone";
    // The sale has two lines and each of them logs the failure, so one read gives two console
    // lines.
    EXPECT_EQ(failures, 2 * m_calls->catalogueReads) << log.all();
}

TEST_F(OrderCardStateTest, ChangeIsStoredShownAndReportedToTheWaiter) {
    // The blanks around the address are trimmed before sending, as the recorded address below
    // shows.
    setWaiter("  127.0.0.1 ");
    OrderCardState& c = card(heldSale({2, 1}, 7, 1));
    const int readsBefore = m_calls->productReads;
    runTask(c._updateStatus(lineId(0), ProductStatus::preparing));
    // The fake notes each write as line id and stored text joined by a colon.
    EXPECT_EQ(m_calls->writes, (std::vector<std::string>{std::to_string(lineId(0)) + ":preparing"}));
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::preparing);
    EXPECT_EQ(c.order().products[0].preparingStatus, "preparing");
    ASSERT_EQ(m_senders.sent().size(), 1u);
    EXPECT_EQ(m_senders.sent()[0].address, "127.0.0.1");
    EXPECT_EQ(m_senders.sent()[0].port, 8888);
    EXPECT_EQ(m_senders.sent()[0].title, "Order #" + c.order().invoiceNo);
    EXPECT_EQ(m_senders.sent()[0].message, "Dine In: Patio - Product 2 - Regular (PREPARING)");
    // The rows may be absent while they load again, so the read counter is compared only once they
    // are back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.rows().has_value(); }));
    EXPECT_GT(m_calls->productReads, readsBefore) << "the rows load again after an applied change";

    // The same state again still runs the whole change.
    runTask(c._updateStatus(lineId(0), ProductStatus::preparing));
    // An unchanged state is not filtered out: the second call adds one write and one notification.
    EXPECT_EQ(m_calls->writes.size(), 2u);
    EXPECT_EQ(m_senders.sent().size(), 2u);
    EXPECT_TRUE(m_shell.messages().empty());
}

TEST_F(OrderCardStateTest, ShrinksOnlyAfterTheLastLinesNotification) {
    setWaiter("127.0.0.1");
    // The first line is already complete, so completing the second one finishes the order. Table 0
    // and service 5 have no names, hence the plain "Service:" in the message.
    OrderCardState& c = card(heldSale({1, 3}, 0, 5, {"complete"}));
    int shrinks = 0;
    QObject::connect(&c, &OrderCardState::shrinkRequested, [&] { ++shrinks; });
    // The sender now records a message but does not finish it until release(), which leaves the
    // change suspended at its notification.
    m_senders.holding = true;
    auto change = c._updateStatus(lineId(1), ProductStatus::complete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_senders.heldCount() == 1; }));
    // The new state is applied before the notification ends; only the shrinking waits for it.
    EXPECT_TRUE(c._allItemsCompleted());
    EXPECT_EQ(shrinks, 0) << "not before the notification went";
    EXPECT_EQ(m_senders.sent()[0].message, "Service: Product 3 (COMPLETED)")
        << "no table, unknown type of service";
    m_senders.release(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shrinks == 1; }));
    EXPECT_TRUE(c.isShrunk());
}

TEST_F(OrderCardStateTest, WithoutAWaiterAddressNothingIsSentAndTheCardNeverShrinks) {
    // An address of blanks counts as none. The change itself is still applied, but without a
    // notification the card does not shrink either.
    setWaiter("   ");
    OrderCardState& c = card(heldSale({1}, 7, 1));
    runTask(c._updateStatus(lineId(0), ProductStatus::complete));
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::complete);
    EXPECT_TRUE(m_senders.sent().empty());
    EXPECT_FALSE(c.isShrunk());
    // The address is read at every change.
    setWaiter("127.0.0.2");
    // The line is already complete, yet the repeated change now has an address to send to, and so
    // reaches the shrinking.
    runTask(c._updateStatus(lineId(0), ProductStatus::complete));
    ASSERT_EQ(m_senders.sent().size(), 1u);
    EXPECT_EQ(m_senders.sent()[0].address, "127.0.0.2");
    EXPECT_TRUE(c.isShrunk());
}

TEST_F(OrderCardStateTest, RefusalAndUnknownLineChangeNothing) {
    setWaiter("127.0.0.1");
    OrderCardState& c = card(heldSale({1}, 7, 1));
    // The fake refuses the write: the attempt is recorded, but neither the card's state nor its
    // order changes.
    m_calls->answer = false;
    runTask(c._updateStatus(lineId(0), ProductStatus::hold));
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::waiting);
    EXPECT_EQ(c.order().products[0].preparingStatus, std::nullopt);
    EXPECT_TRUE(m_senders.sent().empty());
    // No line has this id, so the change ends in an exception before the write. The count
    // therefore stays at the one refused attempt.
    runTask(c._updateStatus(99999, ProductStatus::hold));
    EXPECT_EQ(m_calls->writes.size(), 1u) << "an unknown line is not stored";
    EXPECT_EQ(m_shell.messages(),
              (std::vector<RecordingShellEvents::Message>{
                  {"Failed to update status", MessageKind::error, 0},
                  {"Error updating status: Exception: Product not found", MessageKind::error, 0}}));
}

TEST_F(OrderCardStateTest, OverlappingChangesApplyAsTheirAnswersArrive) {
    setWaiter("127.0.0.1");
    OrderCardState& c = card(heldSale({1, 3}, 7, 1));
    m_calls->holding = true;
    auto first = c._updateStatus(lineId(0), ProductStatus::preparing);
    auto second = c._updateStatus(lineId(1), ProductStatus::hold);
    auto third = c._updateStatus(lineId(0), ProductStatus::complete);
    ASSERT_EQ(m_calls->heldCount(), 3u) << "controls stay usable while changes are in flight";
    m_calls->release(2, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.statusOf(lineId(0)) == ProductStatus::complete; }));
    m_calls->release(1, false);
    m_calls->release(0, true);
    // Three changes give two notifications, because the refused one sends none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_senders.sent().size() == 2; }));
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::preparing) << "the last answer to arrive wins";
    EXPECT_EQ(c.statusOf(lineId(1)), ProductStatus::waiting);
    EXPECT_EQ(m_senders.sent()[0].message, "Dine In: Patio - Product 1 (COMPLETED)");
    EXPECT_EQ(m_senders.sent()[1].message, "Dine In: Patio - Product 1 (PREPARING)");
    EXPECT_EQ(m_shell.messages(), (std::vector<RecordingShellEvents::Message>{
                                      {"Failed to update status", MessageKind::error, 0}}));
}

TEST_F(OrderCardStateTest, CompleteOrderHandlesLinesInTurnWithoutShrinking) {
    setWaiter("127.0.0.1");
    // Line 3 (product 9) is off the card and is completed as "Unknown Product".
    OrderCardState& c = card(heldSale({1, 2, 9, 3}, 7, 1, {"waiting", "complete"}));
    m_calls->holding = true;
    auto run = c._completeAllItems();
    // The run is suspended at its first held write, so the flag can be seen while the run is under
    // way.
    EXPECT_TRUE(c.isCompleting());
    auto ignored = c._completeAllItems();
    ASSERT_EQ(m_calls->heldCount(), 1u) << "one line at a time, and a second press is ignored";
    m_calls->release(0, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_calls->heldCount() == 2; }));
    m_calls->release(1, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_calls->heldCount() == 3; }));
    m_calls->release(2, false); // refused: skipped without a message
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.isCompleting(); }));
    EXPECT_EQ(m_calls->writes, (std::vector<std::string>{std::to_string(lineId(0)) + ":complete",
                                                         std::to_string(lineId(2)) + ":complete",
                                                         std::to_string(lineId(3)) + ":complete"}));
    ASSERT_EQ(m_senders.sent().size(), 2u);
    EXPECT_EQ(m_senders.sent()[1].message, "Dine In: Patio - Unknown Product (COMPLETED)");
    EXPECT_EQ(c.statusOf(lineId(3)), ProductStatus::waiting);
    // The completion callback runs once although one line was refused, and the ignored second
    // press adds no call.
    EXPECT_EQ(m_completions, 1);
    EXPECT_FALSE(c.isShrunk());
    EXPECT_TRUE(m_shell.messages().empty());

    // All complete now but the refused line; with everything complete nothing is stored or sent.
    m_calls->holding = false;
    // Only the line refused before is still open, so this run completes that one.
    runTask(c._completeAllItems());
    EXPECT_TRUE(c._allItemsCompleted());
    const size_t writes = m_calls->writes.size();
    runTask(c._completeAllItems());
    EXPECT_EQ(m_calls->writes.size(), writes);
    // Three runs have gone through: one with a refusal, one for the remaining line and one with
    // nothing to do. Each calls back once.
    EXPECT_EQ(m_completions, 3);
    EXPECT_FALSE(c.isShrunk());
}

TEST_F(OrderCardStateTest, RefreshKeepsStatesAndShowsANewLineWaiting) {
    setWaiter("");
    OrderCardState& c = card(heldSale({1, 3}, 7, 1));
    runTask(c._updateStatus(lineId(0), ProductStatus::hold));
    SellModel newer = c.order();
    // The refreshed order says nothing about this line, so the hold expected below can only come
    // from what the card remembers.
    newer.products[0].preparingStatus.reset();
    // A copied line serves as a template; it needs an id of its own, because states are looked up
    // by line id.
    ProductSellModel added = newer.products[1];
    added.id = 4242;
    added.productId = 2;
    added.variationId = 102;
    newer.products.push_back(added);
    c.setOrder(newer);
    EXPECT_EQ(c.statusOf(lineId(0)), ProductStatus::hold);
    EXPECT_EQ(c.statusOf(4242), ProductStatus::waiting);
    // Product 2 is in the catalogue, so the added line gets a row once the rows have loaded again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.rows() && c.rows()->size() == 3; }));
}
