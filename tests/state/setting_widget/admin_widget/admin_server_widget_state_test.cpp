#include "database/mssql/mssql_connection.h"
#include "helpers/secret_box.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "process_mssql.h"
#include "state/setting_widget/admin_widget/admin_server_widget_state.h"

#include <QCoreApplication>
#include <QThread>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

const ServerFields allFour{"10.0.0.5", "1500", "pos_shop", "sa", "pw-Kept-7"};

// "<unset>" tells a key that is absent from one stored as an empty text; the tests below depend on
// the difference.
std::string saved(const char* key) {
    return Settings::instance().getString(key).value_or("<unset>");
}

// Reads the raw file past the Settings class, to see what is really on disk.
std::string settingsFileText() {
    std::ifstream in(Settings::instance().filePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The "Choose Server" section over the process's SQL Server connection, on a
// stand-in that records every login.
class AdminServerWidgetStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_server.emplace(supportDir() + "/stand_in.db", false);
        m_loginsBefore = m_server->standIn().logins().size();
    }
    void TearDown() override {
        // The server is closed before the base fixture is torn down, the reverse of SetUp, because
        // its database lies in the test's support directory.
        m_server.reset();
        PosTest::TearDown();
    }
    // Builds a new section in place of the former one, so a reference from an earlier call is no
    // longer valid. Choices reported to the admin tab are gathered in m_reported, which is not
    // cleared between sections.
    AdminServerWidgetState& section(const std::string& choice = SettingsKeys::localStoreValue) {
        m_state.emplace(choice, [this](std::string c) { m_reported.push_back(std::move(c)); });
        return *m_state;
    }
    // The logins started since the test began, once the connect (if any) ended.
    std::vector<MSSQLLogin> loginsAfterSave() {
        // The key's presence, whatever its value, is taken as the end of the connect. A test that
        // saves twice must remove it first, or this returns at once with the old value and may
        // miss the new login. If the key does not appear, the wait runs out after 300.
        waitUntil([this] { return Settings::instance().contains(SettingsKeys::isMssqlConnected); }, 300);
        const auto all = m_server->standIn().logins();
        return std::vector<MSSQLLogin>(all.begin() + static_cast<long>(m_loginsBefore), all.end());
    }
    // Processes events as well as sleeping, so that results queued to this thread can arrive. Each
    // pass counts as 10 ms though it may take longer: 300 means at most 30 passes.
    static void waitUntil(const std::function<bool()>& done, int ms) {
        for (int waited = 0; waited < ms && !done(); waited += 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }

    std::optional<ProcessMSSQL> m_server;
    size_t m_loginsBefore = 0;
    std::optional<AdminServerWidgetState> m_state;
    std::vector<std::string> m_reported;
};

// With no setting to go by, the choice given to the constructor stands and there are no fields to
// fill.
TEST_F(AdminServerWidgetStateTest, NothingSavedOpensOnTheLocalStoreWithNoFields) {
    AdminServerWidgetState& state = section();
    EXPECT_EQ(state.loadSavedData(), std::nullopt);
    EXPECT_EQ(state.currentServer(), SettingsKeys::localStoreValue);
    EXPECT_FALSE(state.isOpen());
}

TEST_F(AdminServerWidgetStateTest, SavedSettingsFillTheFieldsButNeverThePassword) {
    auto& s = Settings::instance();
    s.setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    s.setString(SettingsKeys::serverIpAddress, "10.0.0.5");
    s.setString(SettingsKeys::serverDatabaseName, "pos_shop");
    s.setSealed(SettingsKeys::serverPassword, "pw-Kept-7");
    // The section is built with the local store as its choice; loadSavedData() replaces that with
    // the saved SQL Server choice, hence isOpen() below.
    AdminServerWidgetState& state = section();
    const auto shown = state.loadSavedData();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, (ServerFields{"10.0.0.5", "", "pos_shop", "", ""})) << "no port saved: an empty field";
    EXPECT_TRUE(state.isOpen());
}

// Save with all four values or one missing: only all four connect, to
// "address,port" with the password restored from its sealed form.
TEST_F(AdminServerWidgetStateTest, SaveWritesTheFieldsAndConnectsOnlyWithAllFour) {
    struct Case {
        const char* name;
        ServerFields typed;
        bool connects;
    };
    const std::vector<Case> cases{
        {"all four", allFour, true},
        {"no address", {"", "1500", "pos_shop", "sa", "pw"}, false},
        {"no database", {"10.0.0.5", "1500", "", "sa", "pw"}, false},
        {"no user", {"10.0.0.5", "1500", "pos_shop", "", "pw"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the mark left by an earlier case, so that each wait is for this case's own
        // connect.
        Settings::instance().remove(SettingsKeys::isMssqlConnected);
        m_loginsBefore = m_server->standIn().logins().size();
        AdminServerWidgetState& state = section(SettingsKeys::sqlServerValue);
        const ScreenOutcome outcome = state.save(c.typed);
        // The message is the same whether a connect follows or not; it speaks only of the
        // settings.
        EXPECT_EQ(outcome, ScreenOutcome::message("Server data saved successfully!", MessageKind::success));
        EXPECT_EQ(saved(SettingsKeys::selectedServer), SettingsKeys::sqlServerValue);
        EXPECT_EQ(saved(SettingsKeys::serverIpAddress), c.typed.address);
        EXPECT_EQ(saved(SettingsKeys::serverPort), c.typed.port);
        EXPECT_EQ(saved(SettingsKeys::serverDatabaseName), c.typed.database);
        EXPECT_EQ(saved(SettingsKeys::serverUsername), c.typed.username);
        EXPECT_EQ(Settings::instance().getSealed(SettingsKeys::serverPassword), c.typed.password);
        const auto logins = loginsAfterSave();
        ASSERT_EQ(logins.size(), c.connects ? 1u : 0u);
        if (c.connects) {
            EXPECT_EQ(logins[0].server, "10.0.0.5,1500");
            EXPECT_EQ(logins[0].password, "pw-Kept-7");
            EXPECT_TRUE(MSSQLConnection::instance().isConnected());
        }
    }
}

// The default is written to the settings as well as used for the login, so 1433 appears in both.
TEST_F(AdminServerWidgetStateTest, AnEmptyPortIsSavedAsTheDefaultPort) {
    ServerFields typed = allFour;
    typed.port = "";
    section(SettingsKeys::sqlServerValue).save(typed);
    EXPECT_EQ(saved(SettingsKeys::serverPort), "1433");
    const auto logins = loginsAfterSave();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].server, "10.0.0.5,1433");
}

// The radios save at once without a message and tell the admin tab; the
// local store erases the five settings, and choosing "SQL Server" again keeps
// the held password while its field is empty.
TEST_F(AdminServerWidgetStateTest, LocalThenSqlServerKeepsThePasswordUnlessOneIsTyped) {
    auto& s = Settings::instance();
    s.setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    s.setSealed(SettingsKeys::serverPassword, "pw-Kept-7");
    AdminServerWidgetState& state = section();
    // Loading makes SQL Server the current choice and takes in the held password. Without it the
    // next call would not count as already chosen, and nothing would be left to restore later.
    ASSERT_TRUE(state.loadSavedData());
    ServerFields typed = allFour;
    typed.password = ""; // the field starts empty

    state.chooseServer(SettingsKeys::sqlServerValue, typed); // already chosen: nothing
    EXPECT_TRUE(m_reported.empty());

    state.chooseServer(SettingsKeys::localStoreValue, typed);
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(saved(SettingsKeys::selectedServer), SettingsKeys::localStoreValue);
    // The four plain fields are stored as empty texts, not removed; only the password key goes.
    for (const char* key : {SettingsKeys::serverIpAddress, SettingsKeys::serverPort,
                            SettingsKeys::serverDatabaseName, SettingsKeys::serverUsername})
        EXPECT_EQ(saved(key), "") << key;
    {
        // Removed, not stored empty: an empty text would warn at every read.
        LogCapture log;
        EXPECT_EQ(saved(SettingsKeys::serverPassword), "<unset>");
        EXPECT_EQ(s.getSealed(SettingsKeys::serverPassword), std::nullopt);
        EXPECT_FALSE(log.contains("🔒")) << log.all();
    }

    state.chooseServer(SettingsKeys::sqlServerValue, typed);
    EXPECT_TRUE(state.isOpen());
    EXPECT_EQ(saved(SettingsKeys::serverIpAddress), "10.0.0.5") << "the texts the fields still hold";
    // The sealed setting was erased by the switch to the local store and the field is empty, so
    // this password can come only from the section's memory.
    EXPECT_EQ(s.getSealed(SettingsKeys::serverPassword), "pw-Kept-7");
    // Two entries for three calls: choosing the current server again is not reported.
    EXPECT_EQ(m_reported,
              (std::vector<std::string>{SettingsKeys::localStoreValue, SettingsKeys::sqlServerValue}));
    // Also waits for this connect to end, so that its login falls before the new baseline taken
    // below.
    ASSERT_EQ(loginsAfterSave().size(), 1u);

    typed.password = "typed-New-3";
    // Both the mark and the baseline are set anew, so the single login found afterwards belongs to
    // the save with the typed password.
    s.remove(SettingsKeys::isMssqlConnected);
    m_loginsBefore = m_server->standIn().logins().size();
    state.save(typed);
    EXPECT_EQ(s.getSealed(SettingsKeys::serverPassword), "typed-New-3");
    const auto logins = loginsAfterSave();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].password, "typed-New-3");
    EXPECT_EQ(settingsFileText().find("typed-New-3"), std::string::npos) << "sealed on disk";
    EXPECT_EQ(settingsFileText().find("pw-Kept-7"), std::string::npos);
}

// Even with nothing typed, the choice and the default port are saved. A port alone is not enough
// to connect, so no login is started.
TEST_F(AdminServerWidgetStateTest, ChoosingSqlServerWithEmptyFieldsSavesEmptyTextsAndConnectsNot) {
    AdminServerWidgetState& state = section();
    state.chooseServer(SettingsKeys::sqlServerValue, ServerFields());
    EXPECT_EQ(saved(SettingsKeys::selectedServer), SettingsKeys::sqlServerValue);
    EXPECT_EQ(saved(SettingsKeys::serverIpAddress), "");
    EXPECT_EQ(saved(SettingsKeys::serverPort), "1433");
    EXPECT_TRUE(loginsAfterSave().empty());
    EXPECT_FALSE(MSSQLConnection::instance().isConnected());
}
