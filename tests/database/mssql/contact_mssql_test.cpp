/*
 * Checks how the contact store answers when SQL Server refuses an update and when there is no
 * connection. Each helper makes a store on the fixture's connection and runs its task to the end,
 * so a test can write, fail and read back in plain steps.
 */
#include "database/mssql/contact_mssql.h"
#include "mssql_test.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

// The cases both contact stores answer are in contact_store_family_test.cpp;
// here SQL Server's own error texts and connection handling.

namespace {

using StoreInputs::contactValues;

} // namespace

class ContactMSSQLTest : public MSSQLTargetTest {
protected:
    ContactMSSQL store() { return ContactMSSQL(connection()); }
    Json insert(const Json& values) { return runTask(store().insertContact(values)); }
    Json byId(long long id) { return StoreInputs::rowsOf(runTask(store().getContacts(id))); }
};

TEST_P(ContactMSSQLTest, AFailedUpdateGivesTheErrorStatusAndKeepsTheRow) {
    insert(contactValues(1, "First"));
    // The text given for created_by cannot be turned into a number, so the server refuses the
    // whole update and the name stays "First" too.
    const Json failed =
        runTask(store().updateContact(1, contactValues(1, "Bad", {{"created_by", "not a number"}})));
    EXPECT_EQ(failed["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(failed["message"], "❌ Error while updating contact: "))
        << failed.dump();
    EXPECT_EQ(byId(1)[0]["name"], "First");
}

TEST_P(ContactMSSQLTest, NotConnectedSearchGivesTheEmptyTextAndWritesTheErrorMap) {
    MSSQLConnection fresh(nullptr);
    // Writes answer this map; the search answers the empty text.
    const Json notConnected = {{"status", "error"}, {"message", "❌ Not connected to the database."}};
    EXPECT_EQ(runTask(ContactMSSQL(fresh).getContacts(std::nullopt, std::string("Ali"))), "");
    EXPECT_EQ(runTask(ContactMSSQL(fresh).insertContact(contactValues(1, "a"))), notConnected);
    EXPECT_EQ(runTask(ContactMSSQL(fresh).updateContact(1, contactValues(1, "a"))), notConnected);
    EXPECT_TRUE(recorder().statements().empty());
}

INSTANTIATE_MSSQL_TARGETS(ContactMSSQLTest);
