/*
 * Drives the push handler with JSON messages and checks each place a message can reach: the sale
 * store, the message bar, the desktop notification, speech and the acknowledgement POST. The
 * fixture puts a fake clock and fake timers in place of the global ones and scripts the back
 * office's reply, so ids and delays are exact. A test builds a message with shippingUpdate(),
 * passes it through handle(), then reads what the recorders hold. The store call is normally
 * replaced by record(); one test leaves it out to go through the real store. Speech appears only
 * once the test moves the timers on.
 */
#include "state/push/push_message_handler.h"

#include "controller/sell_controller.h"
#include "database/sqlite/sell_sqlite.h"
#include "fake_back_office_fixture.h"
#include "fake_desktop_notifications.h"
#include "fake_speech.h"
#include "fake_timers.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "sell_store_cases.h"

#include <gmock/gmock.h>

namespace {

const char* const ackPath = "/websocket_push_notification.php";

// Builds a complete message and lays the changes over it, so a test names only the part it varies.
// The defaults belong together with deliveredText and with the ids 77, 5, 31 and 9 expected in the
// tests.
Json shippingUpdate(Json changes = Json::object()) {
    Json message = {{"type", "notification"},
                    {"message",
                     {{"type", "shipping_status_update"},
                      {"shipping_status", "delivered"},
                      {"invoice_no", "W00001"},
                      {"sender_name", "Omar"},
                      {"transaction_id", 77},
                      {"res_waiter_id", 5}}},
                    {"insertId", 31},
                    {"user_id", 9}};
    // A merge patch works key by key inside nested objects, so changing shipping_status leaves
    // invoice_no and the rest in place. A null in the patch removes the key instead of storing
    // null, so {"res_waiter_id": null} yields a message without a waiter.
    message.merge_patch(changes);
    return message;
}

const std::string deliveredText = "Invoice W00001: the delivery status delivered has been updated by Omar.";

} // namespace

class PushMessageHandlerTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        // In milliseconds this is 1'700'000'123'456; its last five digits give the notification id
        // 23456 that the first test expects.
        m_clock = std::make_unique<FakeClock>(DateTime::fromMicrosSinceEpoch(1'700'000'123'456'000, true));
        Clock::setInstance(m_clock.get());
        m_timers = std::make_unique<FakeTimers>(*m_clock);
        Timers::setScheduler(m_timers.get());
        // The acknowledgement is sent to this host, so it must point at the fake server; without
        // the setting no request is made, as the last test shows.
        Settings::instance().setString(SettingsKeys::addressLookupHost, m_fake.baseUrl());
        m_fake.script("POST", ackPath, FakeReply::json(200, {{"ok", true}}));
    }
    void TearDown() override {
        // The globals hold raw pointers to objects this fixture owns. They are cleared here
        // because the members are destroyed after TearDown, and a pointer left behind would dangle
        // into the next test.
        Timers::setScheduler(nullptr);
        Clock::setInstance(nullptr);
        BackOfficeTest::TearDown();
    }

    // Passes in the shell recorder and a store call that ends in record(), so the handler never
    // touches a database here. The lambda keeps a pointer to the fixture, so the handler must not
    // be used after the test ends.
    std::shared_ptr<PushMessageHandler> makeHandler(std::string firstName = "Sara",
                                                    std::string role = "Admin") {
        PushMessageHandler::Collaborators with;
        with.shell = &m_shell;
        with.updateShippingStatus = [this](std::optional<long long> waiter, std::string id,
                                           std::optional<std::string> status) {
            return record(this, waiter, std::move(id), std::move(status));
        };
        return std::make_shared<PushMessageHandler>(std::move(firstName), std::move(role), with);
    }
    // A static coroutine that takes the fixture as a parameter: parameters are copied into the
    // coroutine's frame, while the captures of a lambda coroutine would live in the lambda object
    // and could be gone when the task resumes. It notes the call first and then gives the scripted
    // answer.
    static QCoro::Task<bool> record(PushMessageHandlerTest* test, std::optional<long long> waiter,
                                    std::string id, std::optional<std::string> status) {
        test->m_updates.push_back({waiter, id, status});
        co_return test->m_updateAnswer;
    }
    // Filters by path, so other requests to the fake back office do not disturb the counts.
    std::vector<RecordedRequest> acknowledgements() const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& r : m_fake.requests())
            if (r.path == ackPath)
                found.push_back(r);
        return found;
    }

    // One call to the store. The optionals keep a missing waiter or status apart from an empty
    // one, and the defaulted comparison lets whole lists be compared.
    struct Update {
        std::optional<long long> waiter;
        std::string id;
        std::optional<std::string> status;
        bool operator==(const Update&) const = default;
    };
    std::unique_ptr<FakeClock> m_clock;
    // Declared after m_clock, so it is destroyed before the clock it was built on.
    std::unique_ptr<FakeTimers> m_timers;
    RecordingShellEvents m_shell;
    FakeSpeech m_speech;
    FakeDesktopNotifications m_notifications;
    std::vector<Update> m_updates;
    // What record() answers; false plays a store that refuses the update.
    bool m_updateAnswer = true;
};

TEST_F(PushMessageHandlerTest, ShippingUpdateIsStoredShownSpokenNotifiedAndAcknowledged) {
    auto handler = makeHandler();
    runTask(handler->handle(shippingUpdate()));
    // The message carries transaction_id as the number 77, and the store call receives it as the
    // text "77".
    EXPECT_EQ(m_updates, (std::vector<Update>{{5, "77", "delivered"}}));
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0],
              (RecordingShellEvents::Message{deliveredText, MessageKind::success, 3000}));
    ASSERT_EQ(m_notifications.toasts().size(), 1u);
    EXPECT_EQ(m_notifications.toasts()[0].title, "Shipping Status");
    EXPECT_EQ(m_notifications.toasts()[0].body, deliveredText);
    EXPECT_EQ(m_notifications.toasts()[0].id, 1'700'000'123'456 % 100000);

    // Spoken only after its short wait, with the program's voice.
    EXPECT_TRUE(m_speech.spoken().empty());
    m_timers->advance(100);
    EXPECT_EQ(m_speech.spoken(), (std::vector<FakeSpeech::Utterance>{{deliveredText, SpeechOptions{}}}));

    const auto acks = acknowledgements();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].method, "POST");
    // Compared as text, so key order counts as well. The message's insertId goes out under the
    // name insert_id.
    EXPECT_EQ(acks[0].body, R"({"action":"acknowledge_notification","insert_id":31,"user_id":9})");
    // The whole header list is compared, so one extra header fails the test.
    EXPECT_EQ(acks[0].appHeaders(), (FakeHeaders{{"content-type", "application/json"}}))
        << "no access token goes to the notification service";
}

TEST_F(PushMessageHandlerTest, TheStoredSaleTakesTheNewStatusWithoutAPost) {
    signIn();
    SellController controller;
    runTask(controller.insertSell(SellStoreCases::sale({SellStoreCases::line(11, 1.0)})));
    // Ties invoice W00001 to transaction 77, the id the message carries; the update needs it to
    // find this sale.
    runTask(SellSqlite().updateSellSyncStatus("W00001", 77));
    // Forgets the requests made while the sale was set up, so the count below covers the push
    // message alone.
    m_fake.clearRequests();
    // updateShippingStatus stays empty here, which makes the handler use its own way to the store.
    PushMessageHandler::Collaborators with;
    with.shell = &m_shell;
    auto handler = std::make_shared<PushMessageHandler>("Sara", "Admin", with);
    runTask(handler->handle(shippingUpdate()));
    const SellModel stored = runTask(controller.getSells())[0];
    EXPECT_EQ(stored.status, "delivered");
    EXPECT_EQ(stored.resWaiterId, 5);
    ASSERT_EQ(m_fake.requests().size(), 1u) << "only the acknowledgement";
    EXPECT_EQ(m_fake.requests()[0].path, ackPath);
}

// The first five cases fail a check before the store call and leave no trace. A missing waiter is
// allowed, and a refusal by the store does not hold back the notification or the acknowledgement.
TEST_F(PushMessageHandlerTest, MessagesThatDoNotFitStopWhereTheyFail) {
    struct Case {
        const char* name;
        Json message;
        bool stored;  // reached the store
        bool handled; // shown, notified and acknowledged
    };
    const Case cases[] = {
        {"message not an object", {{"type", "notification"}, {"message", "text"}}, false, false},
        {"other notification type", shippingUpdate({{"message", {{"type", "order_update"}}}}), false, false},
        {"status not text", shippingUpdate({{"message", {{"shipping_status", 3}}}}), false, false},
        {"waiter not an integer", shippingUpdate({{"message", {{"res_waiter_id", "5"}}}}), false, false},
        {"other type", {{"type", "ping"}}, false, false},
        {"waiter none", shippingUpdate({{"message", {{"res_waiter_id", nullptr}}}}), true, true},
        {"store refused", shippingUpdate(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_updates.clear();
        // The refusal is chosen by the case's name, so renaming that row without this line would
        // turn it into an ordinary success.
        m_updateAnswer = std::string(c.name) != "store refused";
        m_fake.clearRequests();
        // The notification recorder is not cleared between cases, so the count is compared with
        // the one before the call.
        const size_t toasts = m_notifications.toasts().size();
        auto handler = makeHandler();
        runTask(handler->handle(c.message));
        EXPECT_EQ(m_updates.size(), c.stored ? 1u : 0u);
        EXPECT_EQ(m_notifications.toasts().size(), toasts + (c.handled ? 1 : 0));
        EXPECT_EQ(acknowledgements().size(), c.handled ? 1u : 0u);
    }
}

// A transaction_id that is already text is passed on as it is. Absent invoice, status and sender
// are written as "null" in the sentence, and the message is still shown.
TEST_F(PushMessageHandlerTest, MissingPartsShowAsNullAndSkipTheAcknowledgement) {
    auto handler = makeHandler();
    Json message = {{"type", "notification"},
                    {"message", {{"type", "shipping_status_update"}, {"transaction_id", "abc"}}},
                    {"insertId", 3}};
    runTask(handler->handle(message));
    EXPECT_EQ(m_updates, (std::vector<Update>{{std::nullopt, "abc", std::nullopt}}));
    EXPECT_EQ(m_shell.messages().back().text,
              "Invoice null: the delivery status null has been updated by null.");
    EXPECT_TRUE(acknowledgements().empty()) << "no user_id";
}

TEST_F(PushMessageHandlerTest, RegisteredShowsTheUserAndMayCombineWithANotification) {
    auto unnamed = makeHandler("", "");
    runTask(unnamed->handle({{"status", "registered"}}));
    EXPECT_EQ(m_shell.messages().back().text, "WebSocket Registered!\nUser:  | Role: ");
    auto named = makeHandler();
    // The patch adds status beside type at the top level, so a single message is both a
    // registration and a shipping update. The registration text must come first.
    Json both = shippingUpdate({{"status", "registered"}});
    runTask(named->handle(both));
    // One message from the unnamed handler and two from the named one, all on the shared shell
    // recorder.
    ASSERT_EQ(m_shell.messages().size(), 3u);
    EXPECT_EQ(m_shell.messages()[1].text, "WebSocket Registered!\nUser: Sara | Role: Admin");
    EXPECT_EQ(m_shell.messages()[2].text, deliveredText);
}

TEST_F(PushMessageHandlerTest, MarkupIsEscapedInTheNotificationAndKeptAsTextOnTheBar) {
    auto handler = makeHandler();
    runTask(handler->handle(shippingUpdate({{"message", {{"sender_name", "<b>Omar</b> & co"}}}})));
    const std::string shown =
        "Invoice W00001: the delivery status delivered has been updated by <b>Omar</b> & co.";
    EXPECT_EQ(m_shell.messages().back().text, shown);
    EXPECT_EQ(m_notifications.toasts().back().body, "Invoice W00001: the delivery status delivered has been "
                                                    "updated by &lt;b&gt;Omar&lt;/b&gt; &amp; co.");
}

TEST_F(PushMessageHandlerTest, FailingSpeechAndAcknowledgementAreConsoleLines) {
    m_speech.failWith("no engine");
    m_fake.script("POST", ackPath, FakeReply{.drop = true});
    LogCapture log;
    auto handler = makeHandler();
    runTask(handler->handle(shippingUpdate()));
    // Speech is tried only when its timer fires, so its error cannot be in the log before this.
    m_timers->advance(100);
    FakeTimers::settle();
    EXPECT_TRUE(log.contains("TTS Error: no engine")) << log.all();
    EXPECT_TRUE(log.contains("❌ Notification not acknowledged")) << log.all();

    // Second half: with no host set the handler logs the reason and sends nothing. The dropped
    // request from the first half is cleared below so that it is not counted.
    Settings::instance().remove(SettingsKeys::addressLookupHost);
    log.clear();
    m_fake.clearRequests();
    runTask(handler->handle(shippingUpdate()));
    EXPECT_TRUE(log.contains("addressLookupHost is not set")) << log.all();
    EXPECT_TRUE(acknowledgements().empty());
}
