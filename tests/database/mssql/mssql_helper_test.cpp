#include "database/mssql/mssql_helper.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "mssql_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Spins the event loop until the condition holds (the helper's connect runs on
// after it returned).
bool eventually(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Gives up after five seconds, so a key that is never written fails the test instead of
        // hanging it.
        if (timer.elapsed() > 5000)
            return false;
        // The rest of the connect needs this thread's event loop; sleeping alone would never let
        // it finish.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// One set of saved settings and the server text they must lead to.
struct SettingsCase {
    const char* name;
    std::optional<std::string> port; // none: unset
    std::string password;
    std::optional<std::string> server; // none: no connect at all
};

class MSSQLHelperTest : public MSSQLTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(MSSQLHelperTest, ConnectsFromTheSavedSettingsWithoutWaiting) {
    const SettingsCase& c = GetParam();
    MSSQLConnection terminal(standIn() ? std::shared_ptr<MSSQLDriver>(standIn(), [](MSSQLDriver*) {})
                                       : nullptr);
    Settings& settings = Settings::instance();
    settings.setString(SettingsKeys::serverIpAddress, "10.0.0.5");
    if (c.port)
        settings.setString(SettingsKeys::serverPort, *c.port);
    settings.setString(SettingsKeys::serverDatabaseName, "pos_shop");
    settings.setString(SettingsKeys::serverUsername, "cashier");
    settings.setSealed(SettingsKeys::serverPassword, c.password);
    // The fixture's own login may be in the list already, so the test compares counts instead of
    // expecting none.
    const size_t loginsBefore = standIn()->logins().size();

    runTask(MSSQLHelper(terminal).initializeConnection());

    // The empty password case: the helper must return without trying a login, and the flag key
    // must stay missing, not become false.
    if (!c.server) {
        // Nothing started, nothing written.
        QCoreApplication::processEvents();
        EXPECT_EQ(standIn()->logins().size(), loginsBefore);
        EXPECT_FALSE(settings.contains(SettingsKeys::isMssqlConnected));
        EXPECT_FALSE(terminal.isConnected());
        return;
    }
    // The key's presence marks the end of the connect; its value is checked only after that.
    ASSERT_TRUE(eventually([&] { return settings.contains(SettingsKeys::isMssqlConnected); }));
    EXPECT_EQ(settings.getBool(SettingsKeys::isMssqlConnected), true);
    EXPECT_TRUE(terminal.isConnected());
    // The last login is the one this terminal just made.
    const MSSQLLogin login = standIn()->logins().back();
    EXPECT_EQ(login.server, *c.server);
    EXPECT_EQ(login.database, "pos_shop");
    EXPECT_EQ(login.user, "cashier");
    EXPECT_EQ(login.password, c.password);
    EXPECT_EQ(login.loginTimeoutSeconds, 30);
}

// The name of each case becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, MSSQLHelperTest,
                         testing::Values(SettingsCase{"PortUnset", std::nullopt, "pa'ss", "10.0.0.5,1433"},
                                         SettingsCase{"PortGiven", "14330", "secret", "10.0.0.5,14330"},
                                         SettingsCase{"PortEmpty", "", "secret", "10.0.0.5,"},
                                         SettingsCase{"PasswordEmpty", "1433", "", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

class MSSQLHelperReconnect : public MSSQLTest {};

TEST_F(MSSQLHelperReconnect, AFailedConnectKeepsTheFlagAndRecordsTheCleanedError) {
    Settings& settings = Settings::instance();
    settings.setString(SettingsKeys::serverIpAddress, "10.0.0.5");
    settings.setString(SettingsKeys::serverDatabaseName, "pos_shop");
    settings.setString(SettingsKeys::serverUsername, "cashier");
    settings.setSealed(SettingsKeys::serverPassword, "wrong");
    standIn()->failLogins(MSSQLStandIn::loginFailed("cashier"));
    LogCapture log;

    // Uses the fixture's connection, which is already logged in, to show that a failed attempt
    // leaves it working.
    runTask(MSSQLHelper(connection()).initializeConnection());

    ASSERT_TRUE(eventually([&] { return settings.contains(SettingsKeys::mssqlError); }));
    EXPECT_EQ(settings.getBool(SettingsKeys::isMssqlConnected), false);
    EXPECT_EQ(settings.getString(SettingsKeys::mssqlError), "Login failed for user 'cashier'.");
    EXPECT_TRUE(connection().isConnected()); // connected before, still connected
    // The password in the settings is "wrong", so this checks that it does not get into the log.
    EXPECT_FALSE(log.contains("wrong"));

    // A later success does not clear the error text.
    standIn()->failLogins(std::nullopt);
    // The failed attempt already wrote this key. Without removing it the wait below would end at
    // once, on the old value.
    settings.remove(SettingsKeys::isMssqlConnected);
    runTask(MSSQLHelper(connection()).initializeConnection());
    ASSERT_TRUE(eventually([&] { return settings.contains(SettingsKeys::isMssqlConnected); }));
    EXPECT_EQ(settings.getBool(SettingsKeys::isMssqlConnected), true);
    EXPECT_EQ(settings.getString(SettingsKeys::mssqlError), "Login failed for user 'cashier'.");
}

} // namespace
