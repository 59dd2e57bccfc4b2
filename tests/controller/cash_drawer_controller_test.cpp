/*
 * Checks that opening the cash drawer is first kept in the chosen store and then posted to the
 * back office. The outer status tells how far that got: an error when the store refuses, in which
 * case nothing is posted, partial when the posting throws, and success otherwise, with the
 * server's verdict under online. The tests steer this through the stored credentials, the saved
 * token, scripted replies and the selectedServer setting, and compare whole result maps.
 */
#include "controller/cash_drawer_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "process_mssql.h"

namespace {
// The time carries a quarter of a second, while the posted body and the stored row show whole
// seconds, 14:05:09. One instant serves all three date fields.
CashDrawerModel opening(std::optional<std::string> reason) {
    const DateTime at = DateTime::fromLocal(2024, 5, 1, 14, 5, 9, 250000);
    return CashDrawerModel{0, "cashier", std::move(reason), at, at, at};
}
} // namespace

class CashDrawerControllerTest : public BackOfficeTest {
protected:
    CashDrawerController m_controller;
};

// Without a reply the fake's own answer for the path is used. The expected value is the complete
// result, so each additional key in the controller's answer has to be added here.
struct DrawerCase {
    const char* name;
    bool credentials;
    bool token;
    std::optional<FakeReply> reply;
    Json expected;
    // The stored base URL when it is not the fake's.
    std::optional<std::string> baseUrl = std::nullopt;
};

TEST_F(CashDrawerControllerTest, StoredFirstThenPostedAndTheOuterStatusStays) {
    // A missing token or a failing server leaves the outer status at success and shows only under
    // online; even a 200 is not taken as saved. Missing credentials and unusable addresses throw
    // on the way to the server, and that is what turns the status into partial.
    const DrawerCase cases[] = {
        {"server takes it",
         true,
         true,
         std::nullopt,
         {{"status", "success"},
          {"message", "Local + Online Insert Success"},
          {"online", {{"status", "success"}, {"message", "Cash drawer saved successfully"}}}}},
        {"server answers 200",
         true,
         true,
         FakeReply::json(200, {{"success", 1}}),
         {{"status", "success"},
          {"message", "Local + Online Insert Success"},
          {"online", {{"status", "error"}, {"message", "Failed to save cash drawer"}}}}},
        {"server fails",
         true,
         true,
         FakeReply::text(500, "<html>"),
         {{"status", "success"},
          {"message", "Local + Online Insert Success"},
          {"online", {{"status", "error"}, {"message", "Failed to save cash drawer"}}}}},
        {"no token",
         true,
         false,
         std::nullopt,
         {{"status", "success"},
          {"message", "Local + Online Insert Success"},
          {"online", {{"status", "error"}, {"message", "Missing API credentials"}}}}},
        {"no credentials",
         false,
         true,
         std::nullopt,
         {{"status", "partial"},
          {"message", "Local insert successful, but online sync failed"},
          {"error", "Exception: Failed to fetch authentication data"}}},
        {"base URL without a scheme",
         true,
         true,
         std::nullopt,
         {{"status", "partial"},
          {"message", "Local insert successful, but online sync failed"},
          {"error", "Exception: Request failed: the address is not an absolute http or https address"}},
         "back-office.example"},
        {"base URL with an impossible host",
         true,
         true,
         std::nullopt,
         {{"status", "partial"},
          {"message", "Local insert successful, but online sync failed"},
          {"error", "Exception: Request failed: invalid host in the address"}},
         "http://back office"},
    };
    // The history is not emptied between cases, so its size must grow by one in each round,
    // whatever happens online.
    size_t stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Credentials and token are removed first, so a case without them does not inherit those
        // of the case before.
        execSql("DELETE FROM auth_requirements");
        Settings::instance().remove(SettingsKeys::token);
        if (c.credentials)
            storeCredentials(c.baseUrl);
        if (c.token)
            saveToken();
        m_fake.clearScripts();
        if (c.reply)
            m_fake.script("POST", "/connector/api/cash-drawer", *c.reply);
        // Cleared just before the call, so the count below belongs to this opening alone.
        m_fake.clearRequests();
        EXPECT_EQ(runTask(m_controller.addCashDrawer(opening("float check"))), c.expected);
        EXPECT_EQ(runTask(m_controller.getCashDrawers()).size(), ++stored) << "stored locally in every case";
        // A request goes out only with credentials, a token and the fake's own address. The two
        // bad addresses fail before anything is sent, so they give 0 like the missing token does.
        EXPECT_EQ(m_fake.requests().size(), c.credentials && c.token && !c.baseUrl ? 1u : 0u);
    }
}

TEST_F(CashDrawerControllerTest, OpeningBodyAsPosted) {
    signIn();
    LogCapture log;
    // An absent reason takes two forms: it is posted as null but stored as an empty text, as the
    // body and the history below show.
    runTask(m_controller.addCashDrawer(opening(std::nullopt)));
    runTask(m_controller.addCashDrawer(opening("change for 500")));
    ASSERT_EQ(m_fake.requests().size(), 2u);
    for (const auto& r : m_fake.requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/connector/api/cash-drawer");
        EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + FakeBackOffice::demoToken);
    }
    // Compared as text, so the order of the keys and the null are checked along with the values.
    EXPECT_EQ(
        m_fake.requests()[0].body,
        R"({"username":"cashier","reason":null,"opening_date":"2024-05-01","opening_time":"14:05:09"})");
    EXPECT_EQ(m_fake.requests()[1].json()["reason"], "change for 500");
    EXPECT_TRUE(
        log.contains("📤 Posting cash drawer to API: " + m_fake.baseUrl() + "/connector/api/cash-drawer"));
    EXPECT_TRUE(freeOfSecrets(log));

    const auto history = runTask(m_controller.getCashDrawers());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].reason, "") << "no reason is stored as the empty text";
    EXPECT_EQ(history[1].openingTimeString(), "14:05:09");
}

TEST_F(CashDrawerControllerTest, SqlServerKeepsTheHistoryThenPostsAndItsRefusalStopsBeforeTheServer) {
    signIn();
    // signIn ran before SQL Server was chosen, so its credentials went to the local store; they
    // have to be stored once more after the switch.
    ProcessMSSQL server(supportDir() + "/process_mssql_stand_in.db");
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    storeCredentials(); // the REST client reads them from the chosen store
    EXPECT_EQ(runTask(m_controller.addCashDrawer(opening(std::nullopt))),
              (Json{{"status", "success"},
                    {"message", "Local + Online Insert Success"},
                    {"online", {{"status", "success"}, {"message", "Cash drawer saved successfully"}}}}));
    runTask(m_controller.addCashDrawer(opening("change for 500")));
    ASSERT_EQ(m_fake.requestsTo("/connector/api/cash-drawer").size(), 2u);
    EXPECT_EQ(m_fake.requests().back().json()["reason"], "change for 500");
    // Read with plain SQL, so the stored texts themselves are checked and not what the controller
    // makes of them.
    EXPECT_EQ(server.sql(
                  "SELECT username, reason, opening_date, opening_time FROM cash_drawer_history ORDER BY id"),
              (Rows{{{"username", "cashier"},
                     {"reason", ""},
                     {"opening_date", "2024-05-01"},
                     {"opening_time", "14:05:09"}},
                    {{"username", "cashier"},
                     {"reason", "change for 500"},
                     {"opening_date", "2024-05-01"},
                     {"opening_time", "14:05:09"}}}));
    const auto history = runTask(m_controller.getCashDrawers());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].reason, "change for 500");
    EXPECT_EQ(history[1].openingDateString(), "2024-05-01");
    // Without the setting the local store is used, where none of the openings above was written.
    Settings::instance().remove(SettingsKeys::selectedServer);
    EXPECT_TRUE(runTask(m_controller.getCashDrawers()).empty()) << "the local history is another one";

    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    // With the connection closed, adding returns an error and stops before the post. Reading the
    // history gives an empty list and does not throw.
    server.disconnect();
    EXPECT_EQ(runTask(m_controller.addCashDrawer(opening(std::nullopt))),
              (Json{{"status", "error"}, {"message", "❌ Not connected to the database."}}));
    EXPECT_TRUE(runTask(m_controller.getCashDrawers()).empty());
    EXPECT_EQ(m_fake.requestsTo("/connector/api/cash-drawer").size(), 2u) << "nothing more was posted";
    // server.sql still answers after the disconnect, so it can show that the refused opening added
    // no third row.
    EXPECT_EQ(server.sql("SELECT id FROM cash_drawer_history").size(), 2u);
}

TEST_F(CashDrawerControllerTest, AnUnreadableRowFailsTheHistory) {
    // Written with plain SQL because the controller takes real dates and could not store such a
    // text. One bad row makes the whole read throw; it is not skipped.
    execSql("INSERT INTO cash_drawer_history (username, reason, opening_date, opening_time, created_at) "
            "VALUES ('a', '', 'not a date', '10:00:00', '2024-05-01T10:00:00.000')");
    EXPECT_THROW(runTask(m_controller.getCashDrawers()), std::exception);
}
