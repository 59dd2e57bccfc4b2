/*
 * Checks the two decisions AppStartState takes at start. launchFor turns the command line into a
 * window role, an id and JSON arguments, and openStore picks a store from the saved settings. The
 * store tests swap both openers for counting coroutines, so they can see which one ran and how its
 * error reaches the StoreOpening without contacting a server.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "state/app_start_state.h"

#include <stdexcept>

namespace {

// Counts its calls; throws the error when one is given.
QCoro::Task<void> counted(int* calls, std::optional<std::string> error) {
    // Counted before the throw, so a failed attempt counts as well. The error is taken by value
    // and lives in the coroutine frame, but calls is a bare pointer whose target must outlive the
    // task.
    ++*calls;
    if (error)
        throw std::runtime_error(*error);
    co_return;
}

} // namespace

// The word multi_window counts only in first place: after --fullscreen the launch stays an
// ordinary one. An id that is not a number becomes 0. A missing or empty third argument quietly
// gives an empty object, while text that is no JSON, or JSON that is no object such as [1, 2],
// gives the empty object and a warning.
TEST(AppStartStateLaunchTest, OnlyMultiWindowStartsTheCustomerDisplay) {
    struct Case {
        QStringList arguments;
        bool customerWindow;
        int windowId;
        // The parsed result expected from launchFor; the member arguments is its input.
        Json arguments_;
        bool warns;
    };
    const Case cases[] = {
        {{}, false, 0, Json::object(), false},
        {{"--fullscreen", "multi_window"}, false, 0, Json::object(), false},
        {{"multi_window", "7", ""}, true, 7, Json::object(), false},
        {{"multi_window", "2"}, true, 2, Json::object(), false},
        {{"multi_window", "x"}, true, 0, Json::object(), false},
        {{"multi_window", "3", R"({"args1":"Sub window","args2":100})"},
         true,
         3,
         Json{{"args1", "Sub window"}, {"args2", 100}},
         false},
        {{"multi_window", "4", "not json"}, true, 4, Json::object(), true},
        {{"multi_window", "5", "[1, 2]"}, true, 5, Json::object(), true},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before launchFor runs, so the warning of one case is not
        // taken for that of the next.
        LogCapture log;
        const std::string name = c.arguments.join(' ').toStdString();
        const AppStartState::Launch launch = AppStartState::launchFor(c.arguments);
        EXPECT_EQ(launch.customerWindow, c.customerWindow) << name;
        EXPECT_EQ(launch.windowId, c.windowId) << name;
        EXPECT_EQ(launch.arguments, c.arguments_) << name;
        EXPECT_EQ(log.contains("⚠️ The window argument is not a JSON object; it is ignored"), c.warns)
            << name;
    }
}

// The store decision over its own settings file, with the connection and the
// local file replaced by counters.
class AppStartStateStoreTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_settings = std::make_unique<Settings>(supportDir() + "/start-state-settings.json");
    }
    // Runs the whole decision on a fresh AppStartState. The lambdas read m_localError only when
    // they are called, so a test sets it before open(). The state is a local and has to live until
    // runTask has finished its coroutine.
    AppStartState::StoreOpening open() {
        AppStartState::Collaborators with;
        with.connectSqlServer = [this] { return counted(&m_connects, std::nullopt); };
        with.openLocalStore = [this] { return counted(&m_localOpens, m_localError); };
        with.settings = m_settings.get();
        AppStartState state(with);
        return runTask(state.openStore());
    }

    std::unique_ptr<Settings> m_settings;
    int m_connects = 0;
    int m_localOpens = 0;
    // Unset lets the local store open; any text, even an empty one, makes the opener throw.
    std::optional<std::string> m_localError;
};

// Only the exact SQL Server value leads to the server, and then address, port and database must
// all be filled. A port that was never saved falls back to 1433 and connects, but a port saved as
// "" gives Store::none.
TEST_F(AppStartStateStoreTest, TheSettingsChooseWhichStoreOpens) {
    using Store = AppStartState::Store;
    struct Case {
        const char* name;
        std::optional<std::string> server; // unset: the local store
        std::string address;
        std::optional<std::string> port; // unset counts as 1433
        std::string database;
        Store store;
    };
    const std::string sqlServer = SettingsKeys::sqlServerValue;
    const Case cases[] = {
        {"nothing chosen", std::nullopt, "10.0.0.5", std::nullopt, "pos", Store::local},
        {"another value", "SQLite", "10.0.0.5", std::nullopt, "pos", Store::local},
        {"all set", sqlServer, "10.0.0.5", std::nullopt, "pos", Store::sqlServer},
        {"port saved", sqlServer, "10.0.0.5", "1500", "pos", Store::sqlServer},
        {"no address", sqlServer, "", "1433", "pos", Store::none},
        {"port saved empty", sqlServer, "10.0.0.5", "", "pos", Store::none},
        {"no database", sqlServer, "10.0.0.5", "1433", "", Store::none},
    };
    for (const auto& c : cases) {
        // The same Settings object serves all cases, so each round writes or removes every key; a
        // leftover port 1500 would otherwise hide the unset case.
        auto& s = *m_settings;
        if (c.server)
            s.setString(SettingsKeys::selectedServer, *c.server);
        else
            s.remove(SettingsKeys::selectedServer);
        s.setString(SettingsKeys::serverIpAddress, c.address);
        if (c.port)
            s.setString(SettingsKeys::serverPort, *c.port);
        else
            s.remove(SettingsKeys::serverPort);
        s.setString(SettingsKeys::serverDatabaseName, c.database);
        m_connects = m_localOpens = 0;

        const AppStartState::StoreOpening opening = open();
        EXPECT_EQ(opening.store, c.store) << c.name;
        // Store::none is not a failure: incomplete server settings leave the text empty too.
        EXPECT_EQ(opening.failure, "") << c.name;
        // At most one opener runs. With Store::none both counters stay 0, so incomplete server
        // settings do not fall back to the local store.
        EXPECT_EQ(m_connects, c.store == Store::sqlServer ? 1 : 0) << c.name;
        EXPECT_EQ(m_localOpens, c.store == Store::local ? 1 : 0) << c.name;
    }
}

TEST_F(AppStartStateStoreTest, ALocalFileThatCannotBeOpenedSaysWhy) {
    // A failure without a text is a failure all the same.
    for (const std::string error : {"unable to open database file", ""}) {
        // No server is chosen in these settings, so open() takes the local path and meets this
        // error.
        m_localError = error;
        const AppStartState::StoreOpening opening = open();
        EXPECT_EQ(opening.store, AppStartState::Store::failed) << error;
        // The text of the exception arrives unchanged. When it is "", only Store::failed tells
        // this result from a success.
        EXPECT_EQ(opening.failure, error);
    }
}
