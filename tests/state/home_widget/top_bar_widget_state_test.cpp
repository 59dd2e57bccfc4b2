/*
 * Exercises the state behind a top bar: the location and register check, the connectivity text,
 * the weighing mode, menu navigation, logout, the language toggle and the push socket. The main
 * fixture hands it recorders and fakes, so navigation and messages land in m_shell, register
 * lookups in m_asked and dialog requests in m_opened, while m_answer decides what a lookup
 * returns. Much of the input comes from the shared Settings instance, which tests fill before they
 * call the state. One smaller fixture leaves the register lookup at its default, and the push test
 * talks to a local TLS server.
 */
#include "state/home_widget/top_bar_widget_state.h"

#include "api/websocket_service.h"
#include "fake_back_office_fixture.h"
#include "fake_connectivity.h"
#include "fake_push_server.h"
#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "test_tls.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// The cash stays an optional text, so "no amount known" can be told from an amount, and "150.00"
// is compared as written and not as a number.
struct Opened {
    long long locationId;
    std::optional<std::string> cash;
    bool operator==(const Opened&) const = default;
};

} // namespace

class TopBarWidgetStateTest : public PosTest {
protected:
    // The route name is captured by value, so the callback keeps its own copy after this function
    // returns. The default is an empty name, which stands for an unnamed route.
    std::unique_ptr<TopBarWidgetState> makeState(std::string routeName = "") {
        TopBarWidgetState::Collaborators with;
        with.shell = &m_shell;
        with.monitor = m_monitor;
        with.socket = &m_socket;
        with.routeName = [routeName] { return routeName; };
        with.getCurrentRegister = [this](long long id) { return answer(this, id); };
        auto state = std::make_unique<TopBarWidgetState>(with);
        QObject::connect(state.get(), &TopBarWidgetState::openRegisterRequested,
                         [this](long long id, std::optional<std::string> cash) {
                             m_opened.push_back({id, cash});
                         });
        return state;
    }
    // Works on the fixture and not on the state, so it can finish after the state that asked has
    // been destroyed.
    static QCoro::Task<Json> answer(TopBarWidgetStateTest* test, long long id) {
        test->m_asked.push_back(id);
        // The answer arrives later, as the server's does.
        co_await QCoro::sleepFor(5ms);
        if (test->m_throw)
            throw std::runtime_error(*test->m_throw);
        co_return test->m_answer;
    }

    RecordingShellEvents m_shell;
    // Shared with the states, so a test can still count subscribers after a state is gone.
    std::shared_ptr<FakeConnectivity> m_monitor = std::make_shared<FakeConnectivity>();
    // States get a plain pointer to this, so it has to outlive them; as a fixture member it does.
    WebSocketService m_socket{WebSocketService::Options{}};
    Json m_answer = Json{{"register_open", true}};
    std::optional<std::string> m_throw;
    std::vector<long long> m_asked;
    std::vector<Opened> m_opened;
};

TEST_F(TopBarWidgetStateTest, NoLocationOpensTheLoadDataScreenUnlessTheBarIsAlreadyOnIt) {
    // The third field is the route's name. The bar compares this name and not the screen, which is
    // why the same screen opened without a name does not count as being there.
    const Route named{RouteNames::loadBackendDataScreen, nullptr, RouteNames::loadBackendRouteName};
    // Any other route (the sales screen, or the load-data screen opened
    // from the menu on an unnamed route) opens the named one.
    for (const std::string holder : {"", "other"}) {
        auto state = makeState(holder);
        runTask(state->_loadLocationAndCheckRegister());
    }
    auto onLoadData = makeState(RouteNames::loadBackendRouteName);
    runTask(onLoadData->_loadLocationAndCheckRegister());
    // Three bars but two routes: the bar already on the named route adds none.
    EXPECT_EQ(m_shell.routes(), (std::vector<Route>{named, named}));
    EXPECT_TRUE(m_asked.empty()) << "no register check without a location";
}

TEST_F(TopBarWidgetStateTest, RegisterAnswersOpenTheDialogOnlyForAClosedRegister) {
    // The stored location is what the lookup is asked for, and it comes back as the 4 in each
    // expected Opened.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 4);
    struct Case {
        const char* name;
        Json answer;
        std::optional<Opened> opened;
        const char* consoleLine; // when the answer cannot be read
    };
    // Values of the wrong type are not converted: "false" as text and 0 as a number are unreadable
    // answers, not a closed register. Cash may be text, null or absent, but a number fails the
    // whole check, and then no dialog opens even though register_open is false.
    const Case cases[] = {
        {"open", {{"register_open", true}}, std::nullopt, nullptr},
        {"closed with cash text",
         {{"register_open", false}, {"cash_returned_to_cash_box", "150.00"}},
         Opened{4, "150.00"},
         nullptr},
        {"closed, no register yet",
         {{"register_open", false}, {"cash_returned_to_cash_box", nullptr}},
         Opened{4, std::nullopt},
         nullptr},
        {"closed, cash absent", {{"register_open", false}}, Opened{4, std::nullopt}, nullptr},
        {"error answer",
         {{"error", "Failed to fetch open register data"}, {"status", 500}},
         std::nullopt,
         "Error checking register status: Failed to fetch open register data"},
        {"open as text", {{"register_open", "false"}}, std::nullopt, "Error checking register status: "},
        {"open as number", {{"register_open", 0}}, std::nullopt, "Error checking register status: "},
        {"cash as a number",
         {{"register_open", false}, {"cash_returned_to_cash_box", 150}},
         std::nullopt,
         "Error checking register status: cash_returned_to_cash_box is number"},
        {"not an object", Json::array(), std::nullopt, "Error checking register status: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.clear();
        m_answer = c.answer;
        LogCapture log;
        auto state = makeState();
        runTask(state->_loadLocationAndCheckRegister());
        EXPECT_EQ(m_opened, c.opened ? std::vector<Opened>{*c.opened} : std::vector<Opened>{});
        // Readable answers must leave the log free of the error prefix, so a check that fails
        // quietly in the log is noticed even where no dialog was expected.
        if (c.consoleLine)
            EXPECT_TRUE(log.contains(c.consoleLine)) << log.all();
        else
            EXPECT_FALSE(log.contains("Error checking register status")) << log.all();
    }
    // Covers all cases together: once a location is set, neither a good nor a failed check
    // navigates.
    EXPECT_TRUE(m_shell.steps().empty());
}

TEST_F(TopBarWidgetStateTest, AnAnswerAfterTheBarIsGoneShowsNoDialog) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 4);
    // A closed register would normally open the dialog, so an empty m_opened can only come from
    // the bar being gone.
    m_answer = {{"register_open", false}};
    auto state = makeState();
    // The check runs up to the pause inside answer() and stops there. The state has to be
    // destroyed before runTask() lets it go on, or the answer would still find a living bar.
    QCoro::Task<void> check = state->_loadLocationAndCheckRegister();
    state.reset();
    runTask(std::move(check));
    EXPECT_TRUE(m_opened.empty());
}

// No register lookup is supplied here, so the state falls back to its own, which needs stored
// credentials.
class TopBarRegisterServiceTest : public BackOfficeTest {};

TEST_F(TopBarRegisterServiceTest, MissingCredentialsAreAFailedCheck) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    // The pass without credentials has to come first, since stored ones remain for the next. The
    // second pass gets one step further and fails on the missing token instead.
    for (const bool withCredentials : {false, true}) {
        if (withCredentials)
            storeCredentials();
        LogCapture log;
        RecordingShellEvents shell;
        TopBarWidgetState::Collaborators with;
        with.shell = &shell;
        with.monitor = std::make_shared<FakeConnectivity>();
        TopBarWidgetState state(with);
        bool opened = false;
        QObject::connect(&state, &TopBarWidgetState::openRegisterRequested, [&] { opened = true; });
        runTask(state._loadLocationAndCheckRegister());
        EXPECT_FALSE(opened);
        EXPECT_TRUE(log.contains(withCredentials
                                     ? "Error checking register status: Missing API token"
                                     : "Error checking register status: Failed to fetch authentication data"))
            << log.all();
    }
    EXPECT_TRUE(m_fake.requests().empty()) << "nothing is asked without credentials";
}

TEST_F(TopBarWidgetStateTest, StatusFollowsConnectivityUntilTheBarIsGone) {
    m_monitor->set({ConnectivityKind::none});
    auto state = makeState();
    // The monitor already has a value, but the text stays at its starting value until initState()
    // reads it.
    EXPECT_EQ(state->status(), "Checking");
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    state->initState();
    EXPECT_EQ(state->status(), "Offline");
    m_monitor->report({ConnectivityKind::wifi});
    EXPECT_EQ(state->status(), "Online");
    // A none in the list wins over any interface beside it, so this is offline despite the
    // ethernet entry.
    m_monitor->report({ConnectivityKind::none, ConnectivityKind::ethernet});
    EXPECT_EQ(state->status(), "Offline");
    // An interface up is enough: the server is never asked.
    m_monitor->report({ConnectivityKind::bluetooth});
    EXPECT_EQ(state->status(), "Online");
    EXPECT_EQ(m_monitor->subscribers(), 1);
    state.reset();
    // Destroying the state must end its subscription; otherwise the report below would call into a
    // freed object.
    EXPECT_EQ(m_monitor->subscribers(), 0);
    m_monitor->report({ConnectivityKind::none}); // reaches nothing
}

TEST_F(TopBarWidgetStateTest, WeighingModeIsReadAndToggled) {
    auto state = makeState();
    // The mode is an optional that stays empty until _getWeightScale() reads the setting.
    EXPECT_FALSE(state->weighingMode());
    state->_getWeightScale();
    // Nothing is stored yet, so this is the default.
    EXPECT_EQ(state->weighingMode(), "Qty");
    EXPECT_EQ(state->weighingLabel(), "WS - Qty");
    // The toggle changes both the label and the stored setting, and a second one leads back to
    // "Qty".
    runTask(state->toggleWeightScale());
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::weightScale), "Price");
    EXPECT_EQ(state->weighingLabel(), "WS - Price");
    runTask(state->toggleWeightScale());
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::weightScale), "Qty");

    // Written past the first bar, so the new one can only have its mode from the setting.
    Settings::instance().setString(SettingsKeys::weightScale, "Price");
    auto second = makeState();
    second->_getWeightScale();
    EXPECT_EQ(second->weighingLabel(), "WS - Price");
}

TEST_F(TopBarWidgetStateTest, MenuEntriesOpenTheirScreensOverTheCurrentOne) {
    auto state = makeState();
    const std::vector<std::pair<std::string, const char*>> entries = {
        {"Expense", RouteNames::expenseView},         {"Purchase", RouteNames::purchaseManagementPage},
        {"customerDue", RouteNames::customerDuePage}, {"Product", RouteNames::productManagementPage},
        {"Drawer", RouteNames::cashDrawerOpenScreen}, {"kitchendisplay", RouteNames::kitchenDisplayPage},
        {"setting", RouteNames::settingsScreen},      {"loaddata", RouteNames::loadBackendDataScreen},
        {"backoffice", RouteNames::webViewPage},
    };
    // Built up next to the calls and compared once at the end, so a missing, extra or misplaced
    // step fails as well as a wrong route.
    std::vector<RecordingShellEvents::Step> expected;
    for (const auto& [value, route] : entries) {
        runTask(state->select(value));
        // Unnamed routes: the load-data screen from the menu is not the
        // location check's.
        expected.push_back({RecordingShellEvents::Move::goTo, Route{route, nullptr, {}}});
    }
    // Adds nothing to the expected list: an unknown value must not navigate.
    runTask(state->select("unknown"));
    state->goHome();
    expected.push_back({RecordingShellEvents::Move::goTo, Route{RouteNames::homeScreen, nullptr, {}}});
    EXPECT_EQ(m_shell.steps(), expected);
}

// Username, password and token go; user id, role, first name and the global role list stay. The
// values are all set first, so that a cleared one can be told from one that was never there.
TEST_F(TopBarWidgetStateTest, LogOutClearsTheLoginOnlyAndReplacesTheScreen) {
    Settings& settings = Settings::instance();
    settings.setString(SettingsKeys::username, "cashier");
    settings.setHashed(SettingsKeys::password, "secret");
    settings.setSealed(SettingsKeys::token, "tok");
    settings.setInt(SettingsKeys::userId, 5);
    settings.setString(SettingsKeys::role, "cashier");
    settings.setString(SettingsKeys::firstName, "Ali");
    AppGlobals::userRoles = {"stock"};
    LogCapture log;
    auto state = makeState();
    runTask(state->select("logout"));
    EXPECT_FALSE(settings.getString(SettingsKeys::username));
    EXPECT_FALSE(settings.getString(SettingsKeys::password));
    EXPECT_FALSE(settings.getSealed(SettingsKeys::token));
    EXPECT_EQ(settings.getInt(SettingsKeys::userId), 5);
    EXPECT_EQ(settings.getString(SettingsKeys::role), "cashier");
    EXPECT_EQ(settings.getString(SettingsKeys::firstName), "Ali");
    EXPECT_EQ(AppGlobals::userRoles, std::vector<std::string>{"stock"});
    // The list is global and outlives the fixture, so it is emptied here to keep "stock" out of
    // later tests.
    AppGlobals::userRoles.clear();
    EXPECT_TRUE(log.contains("🔑 User data cleared. Navigating to LoginScreen..."));
    // Logout replaces the screen, where the menu's other entries use goTo.
    EXPECT_EQ(m_shell.steps(),
              (std::vector<RecordingShellEvents::Step>{
                  {RecordingShellEvents::Move::replaceWith, Route{RouteNames::loginScreen, nullptr, {}}}}));
}

TEST_F(TopBarWidgetStateTest, LanguageToggleSwitchesAndReplacesTheScreenWithAnEmptySale) {
    // The current language is shared between tests, so the starting point is set here. The two
    // toggles go to Arabic and back, which also leaves English behind.
    currentLanguage() = Language("en");
    auto state = makeState();
    runTask(state->changeLanguage());
    // The setting holds the language's name while the language object holds its code, so both are
    // checked after each toggle.
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::language), "Arabic");
    EXPECT_EQ(currentLanguage().code(), "ar");
    runTask(state->changeLanguage());
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::language), "English");
    EXPECT_EQ(currentLanguage().code(), "en");
    const Route home{RouteNames::homeScreen, nullptr, {}};
    EXPECT_EQ(m_shell.steps(),
              (std::vector<RecordingShellEvents::Step>{{RecordingShellEvents::Move::replaceWith, home},
                                                       {RecordingShellEvents::Move::replaceWith, home}}));
}

// Comparing the dumped text and not parsed values makes the order of the keys part of the check.
// It also pins the types: a missing user id is the number 0, while missing texts are empty
// strings.
TEST_F(TopBarWidgetStateTest, RegistrationMessageHasItsKeysInOrderAndDefaults) {
    auto state = makeState();
    const Json empty = state->registrationMessage();
    EXPECT_EQ(empty.dump(), R"({"type":"register","user":{"username":"","token":"","user_id":0,"role":"",)"
                            R"("first_name":"","platform":"pos","domain":"backoffice.quorbelpos.qa"}})");
    Settings& settings = Settings::instance();
    settings.setString(SettingsKeys::username, "cashier");
    settings.setSealed(SettingsKeys::token, "tok-123");
    settings.setInt(SettingsKeys::userId, 9);
    settings.setString(SettingsKeys::role, "Admin");
    settings.setString(SettingsKeys::firstName, "Sara");
    settings.setString(SettingsKeys::domain, "shop.example");
    // The same state as above gives the new values, so the message is built from the settings on
    // each call and not kept from the first.
    const Json full = state->registrationMessage();
    EXPECT_EQ(full.dump(),
              R"({"type":"register","user":{"username":"cashier","token":"tok-123","user_id":9,)"
              R"("role":"Admin","first_name":"Sara","platform":"pos","domain":"shop.example"}})");
}

TEST_F(TopBarWidgetStateTest, PushSocketRegistersOnceAndOnlyWhenEnabled) {
    FakePushServer server(TestTls::instance().serverConfiguration());
    ASSERT_TRUE(server.listen());
    WebSocketService::Options options;
    // The server presents a test certificate, so the client has to trust the test authority for
    // the TLS handshake to succeed.
    options.ssl = TestTls::instance().clientTrustingTestCa();
    options.monitor = m_monitor;
    WebSocketService socket(options);
    Settings& settings = Settings::instance();
    settings.setString(SettingsKeys::pushNotificationUrl, server.url());
    settings.setSealed(SettingsKeys::token, "tok-123");

    TopBarWidgetState::Collaborators with;
    with.shell = &m_shell;
    with.monitor = m_monitor;
    with.socket = &socket;
    with.routeName = [] { return std::string(); };
    // Messages caused by incoming pushes go to this shell. It belongs to the fixture and not to a
    // bar, so it is still there when the first bar is gone.
    with.push.shell = &m_shell;
    {
        // The address and token are already set, so only the missing switch keeps this bar from
        // connecting. The wait gives an unwanted connection time to show up.
        TopBarWidgetState off(with);
        off.startPushSocket();
        QTest::qWait(100);
        EXPECT_EQ(server.connectionCount(), 0) << "unset means off";
    }
    settings.setBool(SettingsKeys::enableWebSocketNotification, true);
    // Capturing starts before the connection is made, so the token check below covers the
    // connecting and registering too.
    LogCapture log;
    auto first = std::make_unique<TopBarWidgetState>(with);
    first->startPushSocket();
    // Frames are grouped by connection, so both the outer list and its first entry have to be
    // filled before [0][0] may be read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !server.frames().empty() && !server.frames()[0].empty(); }, 5000));
    // No setting has changed since the frame was sent, so building the message again gives the
    // same content. Parsing first leaves formatting out of the comparison.
    EXPECT_EQ(Json::parse(server.frames()[0][0]), first->registrationMessage());
    EXPECT_FALSE(log.contains("tok-123")) << "the token is never logged";

    // Uses the same socket as the first bar, finds it connected and only logs that, so the server
    // still counts one connection.
    TopBarWidgetState second(with);
    second.startPushSocket();
    EXPECT_TRUE(log.contains("Already connected to WebSocket."));
    EXPECT_EQ(server.connectionCount(), 1);

    // The handler outlives the bar that connected.
    first.reset();
    server.sendText(R"({"status":"registered"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shell.messages().empty(); }, 5000));
    // The reply names no user or role, so both places in the text stay blank.
    EXPECT_EQ(m_shell.messages().back().text, "WebSocket Registered!\nUser:  | Role: ");
}
