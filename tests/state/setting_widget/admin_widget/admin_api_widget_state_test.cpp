/*
 * Tests the admin section that stores the back office address, an id and a client secret, on each
 * kind of store and without a connection. A save inserts a row unless editData() came before it,
 * in which case it updates that row and leaves editing on success. The domain setting is written
 * on the way, before the fields are checked. Tests compare whole outcomes, text and kind, and read
 * the rows back through loadData().
 */
#include "controller/auth_requirements_controller.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/setting_widget/admin_widget/admin_api_widget_state.h"
#include "store_choice_fixture.h"

namespace {

ScreenOutcome successOutcome(const char* text) {
    return ScreenOutcome::message(text, MessageKind::success);
}
ScreenOutcome failure(const char* text) {
    return ScreenOutcome::message(text, MessageKind::error);
}

} // namespace

TEST(AdminApiDomain, OnlyALowerCaseSchemeAtTheStartIsRemoved) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://office.example/pos/api", "office.example/pos/api"},
        {"http://10.0.0.9:8000", "10.0.0.9:8000"},
        {"HTTPS://office.example", "HTTPS://office.example"},
        {"Http://office.example", "Http://office.example"},
        {"office.example/https://x", "office.example/https://x"},
        {"ftp://office.example", "ftp://office.example"},
        {"https://", ""},
        {"", ""},
    };
    for (const auto& [url, domain] : cases)
        EXPECT_EQ(AdminApiWidgetState::domainOf(url), domain) << url;
}

// The section's actions on each store, starting from no stored rows.
class AdminApiWidgetStateTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        AuthRequirementsController controller;
        // The tests count rows and pick rows()[0], so rows that are already in the store would
        // break them.
        for (const Json& row : rows())
            runTask(controller.deleteAuthData(row["id"].get<long long>()));
        ASSERT_TRUE(rows().empty());
    }
    static Json rows() { return runTask(AdminApiWidgetState::loadData()); }
    ScreenOutcome save(const std::string& url, const std::string& id, const std::string& secret) {
        return runTask(m_state.saveServerData(url, id, secret));
    }

    AdminApiWidgetState m_state;
};

TEST_P(AdminApiWidgetStateTest, SaveAddsARowEachTimeAndWritesTheDomainFirst) {
    LogCapture log;
    EXPECT_EQ(save("https://office.example/pos", "3", "cs-Never-Shown-1"),
              successOutcome("Data saved successfully!"));
    EXPECT_EQ(save("https://office.example/pos", "3", "cs-Never-Shown-1"),
              successOutcome("Data saved successfully!"));
    const Json stored = rows();
    ASSERT_EQ(stored.size(), 2u) << "saving twice stores two rows";
    EXPECT_EQ(stored[0]["network_url"], "https://office.example/pos");
    EXPECT_EQ(stored[0]["client_secret"], "cs-Never-Shown-1");
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::domain), "office.example/pos");

    // A refused save still writes the domain, and stores nothing.
    EXPECT_EQ(save("http://other.example", "3", ""), failure("All fields must be filled!"));
    // An empty address also writes an empty domain, which the next line sees; the refused save
    // before it had set other.example.
    EXPECT_EQ(save("", "3", "x"), failure("All fields must be filled!"));
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::domain), "");
    // The web view opens the address: only http and https ones are stored.
    const ScreenOutcome notWeb = failure("The Network URL must begin with http:// or https://");
    // The order of checks shows here: blanks pass the test for filled fields and fail only at the
    // address test, so the second message appears.
    EXPECT_EQ(save(" ", " ", " "), notWeb) << "spaces count as filled, but are no address";
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>",
                            "ftp://office.example", "http://", "office.example"}) {
        EXPECT_EQ(save(url, "3", "x"), notWeb) << url;
    }
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::domain), "office.example") << "written all the same";
    // The address check ignores the case of the scheme, unlike domainOf(), which cuts only
    // lower-case ones.
    EXPECT_EQ(save("HTTP://Office.Example:8080/pos", "3", "x"), successOutcome("Data saved successfully!"));
    // Two rows from the first saves and one from the last; the refused ones added none.
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_FALSE(log.contains("cs-Never-Shown-1")) << log.all();
}

// While a row is edited its secret field is empty: left so, the held secret
// is sent; typed, the typed one.
TEST_P(AdminApiWidgetStateTest, UpdateKeepsTheHeldSecretUnlessOneIsTyped) {
    save("https://a.example", "1", "first-Secret");
    const long long id = rows()[0]["id"].get<long long>();
    // The secret is handed over with the id, and the section holds it until the edit ends; this is
    // what lets an empty field keep it.
    m_state.editData(id, "first-Secret");
    EXPECT_TRUE(m_state.isEditing());
    EXPECT_EQ(save("https://b.example", "2", ""), successOutcome("Data updated successfully!"));
    EXPECT_FALSE(m_state.isEditing());
    Json stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["network_url"], "https://b.example");
    EXPECT_EQ(stored[0]["client_secret"], "first-Secret");

    // Needed again, since the successful update above ended editing; without it the next save
    // would insert a second row.
    m_state.editData(id, "first-Secret");
    EXPECT_EQ(save("https://b.example", "2", "typed-Secret"), successOutcome("Data updated successfully!"));
    EXPECT_EQ(rows()[0]["client_secret"], "typed-Secret");

    // Not editing, an empty secret is refused: nothing is held then.
    m_state.editData(id, "typed-Secret");
    m_state.reset();
    EXPECT_EQ(save("https://b.example", "2", ""), failure("All fields must be filled!"));
}

// The row vanishes between editData() and the save. The empty secret passes because "s1" is still
// held, so the outcome depends on the store's answer alone.
TEST_P(AdminApiWidgetStateTest, UpdatingADeletedRowSaysItWasNotUpdated) {
    save("https://a.example", "1", "s1");
    const long long id = rows()[0]["id"].get<long long>();
    m_state.editData(id, "s1");
    EXPECT_EQ(runTask(m_state.deleteData(id)), successOutcome("Data deleted successfully!"));
    EXPECT_TRUE(m_state.isEditing()) << "a delete does not leave editing";
    const ScreenOutcome updated = save("https://a.example", "1", "");
    if (onSqlServer())
        // On SQL Server a statement that ran without error counts as written.
        EXPECT_EQ(updated.kind(), MessageKind::success);
    else
        EXPECT_EQ(updated, failure("Data could not be updated."));
    EXPECT_TRUE(rows().empty());
    // The second delete finds no row. It is checked only off SQL Server, where a statement without
    // a match is reported as a failure.
    if (!onSqlServer())
        EXPECT_EQ(runTask(m_state.deleteData(id)), failure("Data could not be deleted."));
}

INSTANTIATE_STORE_KINDS(AdminApiWidgetStateTest);

// A suite of its own, so that it can run with SQL Server alone; the case needs a connection that
// can be closed.
class AdminApiNotConnectedTest : public StoreChoiceTest {};

TEST_P(AdminApiNotConnectedTest, WithoutAConnectionNothingIsSavedAndSaidSo) {
    mssql().disconnect();
    LogCapture log;
    AdminApiWidgetState state;
    EXPECT_TRUE(runTask(AdminApiWidgetState::loadData()).empty());
    EXPECT_TRUE(log.contains("Error parsing data: "));
    EXPECT_EQ(runTask(state.saveServerData("https://a.example", "1", "s")),
              failure("Data could not be saved."));
    // Editing starts without looking the row up, so any id will do to reach the update path.
    state.editData(1, "s");
    EXPECT_EQ(runTask(state.saveServerData("https://a.example", "1", "")),
              failure("Data could not be updated."));
    // A failed update stays in editing, unlike a successful one, so the row and its held secret
    // are still there for another try.
    EXPECT_TRUE(state.isEditing());
    EXPECT_EQ(runTask(state.deleteData(1)), failure("Data could not be deleted."));
}

INSTANTIATE_TEST_SUITE_P(Stores, AdminApiNotConnectedTest, testing::Values(StoreKind::SqlServer),
                         storeKindName);
