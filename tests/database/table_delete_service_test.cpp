#include "database/stores.h"
#include "database/table_delete_service.h"
#include "store_choice_fixture.h"

namespace {

// "Delete All" through the service of the chosen store.
class TableDeleteServiceTest : public StoreChoiceTest {
protected:
    Json deleteTable(const std::string& table) {
        return runTask(Stores::tableDeleteService().deleteTable(table));
    }
    size_t brands() { return storedRows("SELECT id FROM brands").size(); }
};
INSTANTIATE_STORE_KINDS(TableDeleteServiceTest);

TEST_P(TableDeleteServiceTest, EmptiesKnownTablesOfTheChosenStoreOnly) {
    struct Case {
        const char* table;
        int seeded;
        const char* local; // the status each store answers
        const char* server;
        const char* message; // how the message begins, where both agree
        size_t left;
        TableDeleteOutcome localOutcome; // SQL Server tells only success from failure
    };
    const Case cases[] = {
        {"brands", 2, "success", "success", "Data deleted successfully", 0, TableDeleteOutcome::deleted},
        // An already empty table: the local store says it deleted nothing.
        {"brands", 0, "error", "success", nullptr, 0, TableDeleteOutcome::alreadyEmpty},
        {"brands; DROP TABLE sells", 2, "error", "error", "❌ Error while deleting data: ", 2,
         TableDeleteOutcome::failed},
    };
    for (const Case& tc : cases) {
        storedRows("DELETE FROM brands");
        for (int i = 1; i <= tc.seeded; ++i)
            storedRows("INSERT INTO brands (id, name) VALUES (" + std::to_string(i) + ", 'b')");
        const Json answer = deleteTable(tc.table);
        EXPECT_EQ(answer["status"], onSqlServer() ? tc.server : tc.local) << tc.table << " " << tc.seeded;
        if (tc.message)
            EXPECT_EQ(answer["message"].get<std::string>().rfind(tc.message, 0), 0u) << answer.dump();
        EXPECT_EQ(brands(), tc.left) << tc.table;

        // The outcome beside the same status map, so callers parse no message.
        storedRows("DELETE FROM brands");
        for (int i = 1; i <= tc.seeded; ++i)
            storedRows("INSERT INTO brands (id, name) VALUES (" + std::to_string(i) + ", 'b')");
        const TableDeletion deletion = runTask(Stores::tableDeleteService().emptyTable(tc.table));
        EXPECT_EQ(deletion.status, answer) << tc.table;
        const TableDeleteOutcome expected =
            onSqlServer() && tc.localOutcome == TableDeleteOutcome::alreadyEmpty ? TableDeleteOutcome::deleted
                                                                                 : tc.localOutcome;
        EXPECT_EQ(deletion.outcome, expected) << tc.table << " " << tc.seeded;
        EXPECT_EQ(deletion.emptied(), tc.left == 0) << tc.table;
    }
}

TEST_P(TableDeleteServiceTest, TheOtherStoreKeepsItsRows) {
    // The choice is read at each call: switching leaves the first store alone.
    storedRows("INSERT INTO brands (id, name) VALUES (1, 'b')");
    const bool sqlServer = onSqlServer();
    if (sqlServer)
        chooseLocal();
    else
        Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    deleteTable("brands");
    chooseStore();
    EXPECT_EQ(brands(), 1u);
}

} // namespace
