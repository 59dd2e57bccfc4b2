/*
 * Tests emptying a table by its name. The service checks the name against a fixed list, deletes
 * all rows and answers a status map; a table name cannot be bound as a value, so the list decides
 * what may enter the statement.
 */
#include "database/mssql/mssql_service.h"
#include "mssql_test.h"

#include <gtest/gtest.h>

namespace {

class MSSQLServiceTest : public MSSQLTargetTest {};

TEST_P(MSSQLServiceTest, DeletesEveryRowAndAnswersSuccessAlsoForAnEmptyTable) {
    sql("INSERT INTO brands (id, name) VALUES (1, N'a'), (2, N'b'), (3, N'c')");
    LogCapture log;
    const Json done = runTask(MSSQLService(connection()).deleteMSSQL("brands"));
    EXPECT_EQ(done, (Json{{"status", "success"}, {"message", "Data deleted successfully"}}));
    EXPECT_TRUE(sql("SELECT * FROM brands").empty());
    EXPECT_TRUE(log.contains("📌 Deleting all rows from brands..."));
    EXPECT_TRUE(log.contains("✅ Data Deleted Successfully from brands"));
    // The table is empty by now, and the answer is still the same success.
    EXPECT_EQ(runTask(MSSQLService(connection()).deleteMSSQL("brands")), done);
}

TEST_P(MSSQLServiceTest, ContactsReachesTheContactsTable) {
    // The table is created as "Contacts", while callers pass "contacts".
    sql("INSERT INTO Contacts (id, name) VALUES (1, N'Ali')");
    EXPECT_EQ(runTask(MSSQLService(connection()).deleteMSSQL("contacts"))["status"], "success");
    EXPECT_TRUE(sql("SELECT * FROM Contacts").empty());
}

TEST_P(MSSQLServiceTest, RefusesNamesOutsideTheFixedListWithoutRunningAnything) {
    // The name must match exactly: "Brands" is refused although "brands" is taken, and so is
    // auth_response, which is a real table.
    for (const char* name : {"auth_response", "brands; DROP TABLE sells", "Brands", "categories"}) {
        const Json answer = runTask(MSSQLService(connection()).deleteMSSQL(name));
        EXPECT_EQ(answer["status"], "error") << name;
        EXPECT_EQ(answer["message"], std::string("❌ Error while deleting data: Invalid table name: ") + name);
    }
    // Refusal comes before any SQL is sent.
    EXPECT_TRUE(recorder().statements().empty());
}

TEST_P(MSSQLServiceTest, NotConnectedAnswersTheErrorMap) {
    MSSQLConnection fresh(nullptr);
    EXPECT_EQ(runTask(MSSQLService(fresh).deleteMSSQL("brands")),
              (Json{{"status", "error"}, {"message", "❌ Not connected to the database."}}));
}

INSTANTIATE_MSSQL_TARGETS(MSSQLServiceTest);

} // namespace
