/*
 * Tests how sales that the back office has not confirmed are listed, posted, marked, settled by
 * hand, edited and deleted. A test stores sales, loads a NonSyncPageState over them, runs one of
 * its actions and then compares the state's lists, the rows read back through SellController and
 * the requests that m_fake recorded. The state works on the list from its last _fetchSells, while
 * the store may have moved on since, and several tests change the store behind the state on
 * purpose. Clock and ShellEvents are shared by the whole process, so a test's own clock or
 * recorder has to be taken out again.
 */
#include "state/non_sync/non_sync_page_state.h"

#include "controller/sell_controller.h"
#include "kitchen_fixture.h"
#include "recording_shell_events.h"
#include "store_choice_fixture.h"

#include <QTest>

namespace {

// A finished sale (isSuspend 0) of two products at table 7 with service type 3. The contact is the
// one value that differs between sales, so a recorded request can be traced to its sale by
// contact_id. The payment has neither label nor transaction number, which lets the payload test
// see what is sent in their place.
SellModel unsynced(long long contact) {
    SellModel sale = heldSale({1, 2}, 7, 3);
    sale.isSuspend = 0;
    sale.contactId = contact;
    sale.finalTotal = 12.5;
    sale.payments.push_back(PaymentModel{7, 12.5, "custom_pay_2", std::nullopt, std::nullopt});
    return sale;
}

} // namespace

class NonSyncPageStateTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        // Fixed to the second, because the payload writes this time as a transaction number:
        // 2026-03-01 09:05:07 becomes 20260301090507.
        m_clock = std::make_unique<FakeClock>(DateTime::fromLocal(2026, 3, 1, 9, 5, 7));
        Clock::setInstance(m_clock.get());
    }
    void TearDown() override {
        // Clock holds a plain pointer to an object this fixture owns, so it is reset while m_clock
        // is still alive.
        Clock::setInstance(nullptr);
        StoreChoiceTest::TearDown();
    }
    // Stores sales with contacts 10, 11, 12 and so on; the id at index i belongs to contact 10 +
    // i.
    std::vector<long long> store(int count) {
        std::vector<SellModel> sales;
        for (int i = 0; i < count; ++i)
            sales.push_back(unsynced(10 + i));
        return storeHeldSales(sales);
    }
    // A state whose first load has ended.
    std::unique_ptr<NonSyncPageState> loaded(NonSyncPageState::OrderDetails view = {}) {
        // Awaits _fetchSells itself, so the lists are filled on return and a test need not watch
        // isLoading.
        auto state = std::make_unique<NonSyncPageState>(std::move(view));
        runTask(state->_fetchSells());
        return state;
    }
    // Finds new sales only: an update goes to the path with the online id appended and is looked
    // up separately.
    std::vector<RecordedRequest> posts() const { return m_fake.requestsTo("/connector/api/sell"); }
    // Asks the store and not the state, with 0 as the synchronised filter. A test can thus tell a
    // sale really marked in the store from one that merely left the state's list.
    size_t unsyncedCount() {
        return runTask(SellController().getSells(std::nullopt, std::nullopt, 0)).size();
    }

    std::unique_ptr<FakeClock> m_clock;
};

TEST_P(NonSyncPageStateTest, PayloadIsTheStoredSaleInNineteenKeys) {
    store(1);
    auto state = loaded();
    ASSERT_EQ(state->sells().size(), 1u);
    const SellModel& sell = state->sells()[0];
    // Built from the sale as read back from the store, so values lost or changed by storing would
    // show up here as well.
    const Json payload = NonSyncPageState::syncPayload(sell);
    const std::string line0 = sell.products[0].toJson().dump();
    const std::string line1 = sell.products[1].toJson().dump();
    // The dumped text also pins the key order and the number form, 0.0 against 0. The raw string
    // is broken up to let in the invoice number, which the store assigned, and the two product
    // lines, which are taken from the model's own toJson.
    EXPECT_EQ(
        payload.dump(),
        R"({"sells":{"change_return":0.0,"is_direct_sale":0,"contact_id":10,"discount_amount":0.0,)"
        R"("discount_type":"fixed","final_total":12.5,"invoice_no":")" +
            sell.invoiceNo +
            R"(","is_quotation":false,"is_suspend":0,"location_id":1,"payments":[{"account_id":7,)"
            R"("amount":12.5,"method":"custom_pay_2","label":null,"transaction_no_2":"20260301090507"}],)"
            R"("products":[)" +
            line0 + "," + line1 +
            R"(],"res_waiter_id":0,"res_table_id":7,"status":"final","tax_rate_id":0,)"
            R"("types_of_service_id":"3","shipping_charge":0.0,"packing_charge":0.0}})");
    EXPECT_EQ(payload["sells"].size(), 19u);
    EXPECT_EQ(NonSyncPageState::totalText(12.5), "$12.50");
    EXPECT_EQ(NonSyncPageState::onlineIdText(sell), "New Sell");
}

TEST_P(NonSyncPageStateTest, NewSaleIsPostedAndMarkedOneWithAnOnlineIdIsPut) {
    const auto ids = store(2);
    auto state = loaded();
    // Syncs the second sale, so a state that simply sent the first one in its list would not go
    // unnoticed by the later lookup of ids[1].
    runTask(state->syncOne(ids[1]));
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0].method, "POST");
    EXPECT_EQ(unsyncedCount(), 1u);
    EXPECT_EQ(state->sells().size(), 1u) << "reloaded after the sync";
    EXPECT_FALSE(state->isLoading());

    // The synced sale, edited again, goes back as an update of its server id.
    SellModel again = runTask(SellController().getSells(ids[1])).front();
    // The online id came from the answer to the POST. It must be there before it is dereferenced
    // below, where it forms the path of the PUT.
    ASSERT_TRUE(again.onlineSaleId);
    EXPECT_EQ(NonSyncPageState::onlineIdText(again), std::to_string(*again.onlineSaleId));
    // Saving an edit puts the sale back among those waiting but keeps its online id, and that id
    // is what turns the next send into a PUT. The state is loaded again before the send so that it
    // works from the edited sale.
    runTask(SellController().updateSell(ids[1], again));
    runTask(state->_fetchSells());
    runTask(state->syncOne(ids[1]));
    ASSERT_EQ(m_fake.requestsTo("/connector/api/sell/" + std::to_string(*again.onlineSaleId)).size(), 1u);
    EXPECT_EQ(m_fake.requests().back().method, "PUT");
    // The one left is ids[0], which was never sent.
    EXPECT_EQ(unsyncedCount(), 1u);
}

// Runs one sale per answer through the whole send. Two conditions have to hold before a sale is
// marked: success is the number 1, whether written 1 or 1.0, and id is an integer. Failing either
// leaves the sale waiting without an online id.
TEST_P(NonSyncPageStateTest, OnlyTheNumberOneWithAnIntegerIdCountsAsSynced) {
    struct Case {
        const char* name;
        Json answer;
        bool synced;
    };
    const std::vector<Case> cases = {
        {"one", {{"success", 1}, {"id", 501}}, true},
        {"one point zero", {{"success", 1.0}, {"id", 502}}, true},
        {"true", {{"success", true}, {"id", 503}}, false},
        {"text one", {{"success", "1"}, {"id", 504}}, false},
        {"zero", {{"success", 0}, {"id", 505}}, false},
        {"no id", {{"success", 1}}, false},
        {"id as text", {{"success", 1}, {"id", "506"}}, false},
        {"id not whole", {{"success", 1}, {"id", 507.5}}, false},
    };
    // The cases share one store, so each must leave no waiting sale behind, or the count below
    // would include it. A marked sale drops out of the count by itself; an unmarked one is deleted
    // at the end of the round.
    for (const Case& c : cases) {
        const long long id = store(1).front();
        m_fake.script("POST", "/connector/api/sell", FakeReply::json(200, c.answer));
        auto state = loaded();
        LogCapture log;
        runTask(state->syncOne(id));
        const SellModel stored = runTask(SellController().getSells(id)).front();
        EXPECT_EQ(stored.onlineSaleId.has_value(), c.synced) << c.name;
        // The negated flag adds as 0 or 1: a synchronised case expects 0 waiting sales, the others
        // expect 1.
        EXPECT_EQ(unsyncedCount(), 0u + !c.synced) << c.name;
        // isSynced looks at success alone. For "no id" it is therefore true although the sale
        // stays unmarked; the id is checked apart from it. JSON true and the text "1" do not equal
        // the number 1. The answer is const here, and reading a missing key of a const object is
        // not allowed, so each case has to carry success.
        EXPECT_EQ(NonSyncPageState::isSynced(c.answer), c.answer["success"] == 1) << c.name;
        if (!c.synced)
            EXPECT_TRUE(log.contains("❌")) << c.name;
        // Settle this case's sale for the next one.
        if (!c.synced)
            runTask(SellController().deleteSell(id));
    }
}

TEST_P(NonSyncPageStateTest, SyncAllGoesOnPastAFailureAndIgnoresPressesMeanwhile) {
    store(3);
    auto state = loaded();
    ASSERT_EQ(state->sells().size(), 3u);
    // Taken from the middle of the list, so that there is a sale to send on either side of the
    // failure.
    const std::string middle = state->sells()[1].invoiceNo;
    int calls = 0;
    // The counter rises before the refusal is decided, so the refused call uses up a number too
    // and no two accepted sales get the same id.
    m_fake.script("POST", "/connector/api/sell", [&](const RecordedRequest& r) {
        ++calls;
        if (r.json()["sells"]["invoice_no"] == middle)
            return FakeReply::json(500, {{"message", "boom"}});
        return FakeReply::json(200, {{"success", 1}, {"id", 900 + calls}});
    });
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    // A QCoro task starts running at the call and returns at its first suspension. The flags can
    // therefore be read at once, before any reply has been handled, and the task object is kept
    // while the run goes on.
    auto run = state->_syncAllOrders();
    EXPECT_TRUE(state->isLoading());
    EXPECT_TRUE(state->isSyncing());
    // Presses during the run are ignored.
    auto second = state->_syncAllOrders();
    auto single = state->syncOne(*state->sells()[0].id);
    // The event loop has to turn for the replies to arrive. Three posts afterwards show that
    // neither the second run nor the single press sent anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isSyncing(); }, 20000));
    EXPECT_EQ(posts().size(), 3u) << "each sale posted once";
    ASSERT_EQ(state->sells().size(), 1u);
    EXPECT_EQ(state->sells()[0].invoiceNo, middle);
    EXPECT_FALSE(state->isLoading());
    // What it did, in one red message naming the first failure.
    ShellEvents::uninstall(&shell);
    ASSERT_EQ(shell.messages().size(), 1u) << shell.allMessages();
    EXPECT_EQ(shell.messages()[0].kind, MessageKind::error);
    EXPECT_EQ(shell.messages()[0].text,
              "Sync All: 2 sent, 1 failed, 0 skipped as \"answer unknown\". First failure: Invoice " +
                  middle +
                  " was not accepted by the server (Failed to create/update sell: boom); it stays among the "
                  "unsynchronised sales.");
    // Afterwards a press is taken again.
    runTask(state->_syncAllOrders());
    // Only the refused sale was still waiting, so the new run adds one post to the three.
    EXPECT_EQ(posts().size(), 4u);
}

// The state still lists both sales when the run starts, but one has been deleted and the other
// marked with online id 77. The run has to look at the store again before each post; going by its
// list would send a deleted sale, or send a settled one twice.
TEST_P(NonSyncPageStateTest, SaleSettledOrDeletedAfterLoadingIsNotPosted) {
    const auto ids = store(2);
    auto state = loaded();
    runTask(SellController().deleteSell(ids[0]));
    const SellModel other = runTask(SellController().getSells(ids[1])).front();
    SellSqlite local;
    SellMSSQLStore server(MSSQLConnection::instance());
    // Marks the sale directly in the store in use, past the controller and the state. The cast
    // gives both branches of the conditional the common type SellStore&.
    runTask(
        (onSqlServer() ? static_cast<SellStore&>(server) : local).updateSellSyncStatus(other.invoiceNo, 77));
    LogCapture log;
    runTask(state->_syncAllOrders());
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(log.contains("is no longer waiting to be synchronised; not sent."));
    EXPECT_TRUE(state->sells().empty());
}

// Sales that share an invoice number (a numbering restarted, a restored
// backup): sending one and then "Sync All" post each once, each is marked
// with its own answer's id, and a synchronised sale of that number keeps its
// online id.
TEST_P(NonSyncPageStateTest, SalesSharingAnInvoiceNumberArePostedAndMarkedEachUnderItsOwnId) {
    const auto ids = store(3); // contacts 10, 11, 12
    const std::string shared = runTask(SellController().getSells(ids[0])).front().invoiceNo;
    // All three sales now have one number. The next statement marks the third as synchronised
    // under 77, which leaves ids[0] and ids[1] waiting. Marking by invoice number instead of by
    // row id would touch all three.
    runStatement("UPDATE sells SET invoice_no = ? WHERE id IN (?, ?)", {shared, ids[1], ids[2]});
    runStatement("UPDATE sells SET is_sync = 1, online_sale_id = 77 WHERE id = ?", {ids[2]});
    // The back office answers each sale with an id of its own.
    m_fake.script("POST", "/connector/api/sell", [](const RecordedRequest& r) {
        // The id is derived from the contact, contact 11 giving 911, so an online id found in the
        // store tells which post it came from.
        return FakeReply::json(200,
                               {{"success", 1}, {"id", 900 + r.json()["sells"]["contact_id"].get<int>()}});
    });
    auto state = loaded();
    ASSERT_EQ(state->sells().size(), 2u);

    runTask(state->syncOne(ids[1]));
    ASSERT_EQ(state->sells().size(), 1u) << "the other sale of the number still waits";
    EXPECT_EQ(state->sells()[0].id, ids[0]);
    runTask(state->_syncAllOrders());

    ASSERT_EQ(posts().size(), 2u) << "each sale posted once";
    // ids[1] was sent by itself first, so contact 11 comes before contact 10, which the full run
    // sent.
    EXPECT_EQ(posts()[0].json()["sells"]["contact_id"], 11);
    EXPECT_EQ(posts()[1].json()["sells"]["contact_id"], 10);
    const auto onlineIdOf = [](long long id) {
        return runTask(SellController().getSells(id)).front().onlineSaleId;
    };
    EXPECT_EQ(onlineIdOf(ids[0]), 910);
    EXPECT_EQ(onlineIdOf(ids[1]), 911);
    EXPECT_EQ(onlineIdOf(ids[2]), 77) << "never changed by another sale's post";
    EXPECT_EQ(unsyncedCount(), 0u);
    EXPECT_TRUE(state->sells().empty());
}

// What a delete of a sale without an online id says, by what became of its
// posts: only a sale whose answer was lost may be on the back office.
TEST_P(NonSyncPageStateTest, ADeleteSaysWhetherTheBackOfficeMayHoldTheSale) {
    // The four histories a sale can have when it is deleted without an online id. The last one
    // starts as a lost answer and is then settled by hand without an id, so it runs through two of
    // the blocks below.
    enum class Road { neverSent, refused, answerLost, settledWithoutId };
    struct Case {
        const char* name;
        Road road;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"never sent", Road::neverSent, SellController::neverSyncedMessage},
        {"refused", Road::refused, SellController::neverSyncedMessage},
        {"answer lost", Road::answerLost,
         "Error deleting sell: the back office may hold this sale (its answer was lost); it was deleted on "
         "this terminal only: void it on the back office too"},
        {"settled without its id", Road::settledWithoutId, SellController::unreachableMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long id = store(1).front();
        // Scripts are cleared before and after the send, so that a case's reply affects just that
        // send and neither an earlier case nor the delete is influenced by it.
        m_fake.clearScripts();
        if (c.road == Road::refused)
            m_fake.script("POST", "/connector/api/sell", FakeReply::json(500, {{"message", "boom"}}));
        if (c.road == Road::answerLost || c.road == Road::settledWithoutId)
            m_fake.loseAnswers("POST", "/connector/api/sell");
        // The temporary state lives until the end of the full expression, which is after runTask
        // has finished the send.
        if (c.road != Road::neverSent)
            runTask(loaded()->syncOne(id));
        m_fake.clearScripts();
        if (c.road == Road::settledWithoutId) {
            // The last constructor argument is the question put to the user. This one answers at
            // once without an id.
            NonSyncPageState state(
                {}, nullptr, {}, nullptr, nullptr,
                [](std::string) -> QCoro::Task<std::optional<std::string>> { co_return std::string(); });
            runTask(state._fetchSells());
            runTask(state.settleOne(id));
        }
        // Counted right before the delete, as the send above has already added requests on three
        // of the four roads.
        const size_t requests = m_fake.requests().size();
        const Json deleted = runTask(SellController().deleteSell(id));
        // The status is "error" although the local delete went through, as the empty lookup below
        // shows. A caller cannot take "error" to mean that the sale is still here.
        EXPECT_EQ(deleted, (Json{{"status", "error"}, {"message", c.message}}));
        EXPECT_EQ(m_fake.requests().size(), requests) << "nothing to delete on the back office by id";
        EXPECT_TRUE(runTask(SellController().getSells(id)).empty()) << "deleted here all the same";
    }
}

TEST_P(NonSyncPageStateTest, EditReopensTheSaleWithItsPaymentsAndViewOpensItsSheet) {
    const auto ids = store(1);
    // The callback given to the state refers to this vector, so it is declared first and outlives
    // the state.
    std::vector<long long> viewed;
    auto state = loaded([&](long long id) { viewed.push_back(id); });
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    runTask(state->openEdit(ids[0]));
    ASSERT_EQ(shell.steps().size(), 1u);
    // Editing replaces the current screen and does not open a second one on top of it.
    EXPECT_EQ(shell.steps()[0].move, RecordingShellEvents::Move::replaceWith);
    const Route& route = shell.steps()[0].route;
    EXPECT_EQ(route.name, RouteNames::homeScreen);
    EXPECT_EQ(route.arguments["id"], std::to_string(ids[0]));
    EXPECT_EQ(route.arguments["products"].size(), 2u);
    ASSERT_EQ(route.arguments["payments"].size(), 1u);
    EXPECT_EQ(route.arguments["payments"][0]["method"], "custom_pay_2");
    // This edit takes the payments along and leaves custom_price out. The edit from the running
    // orders does the reverse, so the two argument maps cannot be swapped.
    EXPECT_FALSE(route.arguments.contains("custom_price"));
    EXPECT_FALSE(state->isLoading());

    // An id that no stored sale has. openEdit looks the sale up, finds nothing, opens no route and
    // leaves its reason in errorMessage.
    runTask(state->openEdit(ids[0] + 1000));
    EXPECT_EQ(shell.steps().size(), 1u) << "nothing opens for a sale that is gone";
    EXPECT_EQ(state->errorMessage(), "No orders found.");
    runTask(state->_fetchSells());
    EXPECT_EQ(state->errorMessage(), "No orders found.") << "a reload does not clear it";
    ShellEvents::uninstall(&shell);

    state->_showOrderDetails(ids[0]);
    EXPECT_EQ(viewed, std::vector<long long>{ids[0]});
}

// "It is on the back office": with the back office's id the sale is
// synchronised under it; without, it is never sent again: a later edit stays
// "answer unknown" with its reason and a delete says so too. A sale whose
// number was answered as taken is asked about with that said first.
TEST_P(NonSyncPageStateTest, ItIsOnTheBackOfficeWithAndWithoutAnId) {
    // Two unknown outcomes are built one after the other: a post whose answer is lost, then a post
    // refused with 409 as a duplicate number.
    const auto lost = store(1);
    m_fake.loseAnswers("POST", "/connector/api/sell");
    runTask(loaded()->_syncAllOrders());
    const auto taken = store(1);
    m_fake.script("POST", "/connector/api/sell", FakeReply::json(409, {{"message", "Duplicate invoice"}}));
    runTask(loaded()->_syncAllOrders());
    m_fake.clearScripts();
    // Two posts for two sales: the second full run did not send the lost sale again, although it
    // was still unsynchronised.
    ASSERT_EQ(posts().size(), 2u);

    std::vector<std::string> questions;
    // One entry per settleOne call below, used up from the front: cancelled, not a number, an id
    // with blanks around it, and no id. The list must not run dry, since front() of an empty
    // vector is undefined; a fifth question needs a fifth entry.
    std::vector<std::optional<std::string>> typed = {std::nullopt, std::string("abc"), std::string(" 4242 "),
                                                     std::string("")};
    // The question callback is a coroutine that captures by reference, so questions and typed are
    // declared before the state that keeps it.
    NonSyncPageState state({}, nullptr, {}, nullptr, nullptr,
                           [&](std::string question) -> QCoro::Task<std::optional<std::string>> {
                               questions.push_back(question);
                               std::optional<std::string> answer = typed.front();
                               typed.erase(typed.begin());
                               co_return answer;
                           });
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    runTask(state._fetchSells());
    // A 409 counts as an unknown outcome and not as a plain refusal, because the number may
    // already stand for this very sale.
    ASSERT_EQ(state.unknownSells().size(), 2u);

    runTask(state.settleOne(taken[0])); // cancelled
    runTask(state.settleOne(taken[0])); // not a number
    EXPECT_EQ(shell.messages().back().text,
              "Enter the back office's sale id as a whole number, or leave it empty.");
    // Neither the cancelled question nor the unreadable id changed the store.
    EXPECT_EQ(unsyncedCount(), 2u);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].find("The back office said that invoice number"), 0u) << questions[0];
    EXPECT_NE(questions[0].find("may belong to another sale on the back office"), std::string::npos);

    runTask(state.settleOne(taken[0]));
    const SellModel withId = runTask(SellController().getSells(taken[0])).front();
    // The blanks around 4242 were dropped before the number was read.
    EXPECT_EQ(withId.onlineSaleId, 4242);

    runTask(state.settleOne(lost[0]));
    EXPECT_EQ(questions[3].find("Is invoice"), 0u) << "only a taken number is said first: " << questions[3];
    EXPECT_TRUE(state.sells().empty());
    EXPECT_EQ(unsyncedCount(), 0u);
    // Settling changes local rows only; the count is still the two posts from the beginning.
    EXPECT_EQ(posts().size(), 2u);

    // Edited later: stored here, listed "answer unknown" with its reason,
    // never posted; deleted: that reason again.
    const SellModel edited = runTask(SellController().getSells(lost[0])).front();
    // The sale is saved unchanged, yet the save alone makes it unsynchronised again. With no
    // online id a PUT is impossible, and a POST could create it twice, so it has to land in the
    // unknown list.
    ASSERT_TRUE(runTask(SellController().updateSell(lost[0], edited)));
    runTask(state._fetchSells());
    ASSERT_EQ(state.unknownSells().size(), 1u);
    EXPECT_EQ(state.noteOf(state.unknownSells()[0]),
              "its copy on the back office cannot be reached without its id");
    // Both ways of sending are tried, the full run and the single press; each has to pass the sale
    // over.
    runTask(state._syncAllOrders());
    runTask(state.syncOne(lost[0]));
    EXPECT_EQ(posts().size(), 2u) << "never posted again";
    EXPECT_NE(shell.messages().back().text.find("cannot be reached without its id"), std::string::npos)
        << shell.allMessages();
    const Json deleted = runTask(SellController().deleteSell(lost[0]));
    EXPECT_EQ(deleted["message"], SellController::unreachableMessage);
    // The local id must not stand in for the missing online id in a request path, where it could
    // name some other sale.
    EXPECT_TRUE(m_fake.requestsTo("/connector/api/sell/" + std::to_string(lost[0])).empty());
    ShellEvents::uninstall(&shell);
}

// The TEST_P bodies above do not run until the suite is instantiated with its parameters.
INSTANTIATE_STORE_KINDS(NonSyncPageStateTest);
