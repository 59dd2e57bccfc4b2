/*
 * Checks how the local contact store reports a statement that fails: as a result with an error
 * status and a message, not as an exception, and with the stored contacts left as they were.
 */
#include "database/sqlite/contact_sqlite.h"
#include "pos_test.h"
#include "store_inputs.h"

// The cases both contact stores answer are in contact_store_family_test.cpp;
// here the local store's own error texts.

namespace {

using StoreInputs::contactValues;

} // namespace

class ContactSqliteTest : public PosTest {
protected:
    Json insert(const Json& values) { return runTask(m_store.insertContact(values)); }
    Rows byId(long long id) { return runTask(m_store.getContacts(id)); }

    ContactSqlite m_store;
};

TEST_F(ContactSqliteTest, AFailedStatementGivesTheErrorStatus) {
    const Json insertResult = insert(contactValues(1, "Bad", {{"mobile", Json::array({1, 2})}}));
    EXPECT_EQ(insertResult["status"], "error");
    // rfind() from position 0 gives 0 only when the message begins with this text; what follows is
    // left open.
    EXPECT_EQ(insertResult["message"].get<std::string>().rfind("❌ Error while inserting contact: ", 0), 0u);
    EXPECT_TRUE(runTask(m_store.getContacts()).empty());

    insert(contactValues(1, "Good"));
    const Json updateResult =
        runTask(m_store.updateContact(1, contactValues(1, "Bad", {{"city", Json::object()}})));
    EXPECT_EQ(updateResult["status"], "error");
    EXPECT_EQ(updateResult["message"].get<std::string>().rfind("❌ Error while updating contact: ", 0), 0u);
    // The refused update also carried the name "Bad", so nothing of it may have been written.
    EXPECT_EQ(byId(1)[0]["name"], "Good");
}
