#include "database/mssql/contact_mssql.h"
#include "database/schema/contact_columns.h"
#include "model/contact_model.h"
#include "mssql_test.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

namespace {

using StoreInputs::contactValues;

} // namespace

class ContactMSSQLTest : public MSSQLTargetTest {
protected:
    ContactMSSQL store() { return ContactMSSQL(connection()); }
    Json insert(const Json& values) { return runTask(store().insertContact(values)); }
    Json byId(long long id) { return StoreInputs::rowsOf(runTask(store().getContacts(id))); }
    std::vector<long long> found(const std::string& search) {
        std::vector<long long> ids;
        for (const Json& r : StoreInputs::rowsOf(runTask(store().getContacts(std::nullopt, search))))
            ids.push_back(r["id"].get<long long>());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(ContactMSSQLTest, AnInsertedContactReadsBackWithEveryColumn) {
    LogCapture log;
    EXPECT_EQ(insert(contactValues(7, "Ali's Shop",
                                   {{"mobile", "+974 5555 1234"},
                                    {"balance", 15.75},
                                    {"is_default", 1},
                                    {"dob", "1990-05-01T00:00:00.000"},
                                    {"first_name", "علي"}})),
              (Json{{"status", "success"}, {"message", "Contact inserted successfully"}}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"📌 Inserting Contact...", "✅ Contact Inserted Successfully"}));
    const Json rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    const Contact c = Contact::fromJson(rows[0]);
    EXPECT_EQ(c.name, "Ali's Shop");
    EXPECT_EQ(c.firstName, "علي");
    EXPECT_EQ(c.balance, 15.75);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.dob->toIso8601(), "1990-05-01T00:00:00.000");
    EXPECT_FALSE(c.createdAt || c.updatedAt || c.deletedAt);
}

TEST_P(ContactMSSQLTest, ASecondInsertOfAnIdIsRefusedAndTheStoredRowStays) {
    insert(contactValues(7, "Old name", {{"mobile", "111"}}));
    const Json answer = insert(contactValues(7, "New name"));
    EXPECT_EQ(answer["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(answer["message"], "❌ Error while inserting contact: "))
        << answer.dump();
    const Json rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Old name");
    EXPECT_EQ(rows[0]["mobile"], "111");
}

TEST_P(ContactMSSQLTest, SearchLooksInMobileAndNamesCaseInsensitively) {
    insert(contactValues(1, "Walk-in Customer", {{"mobile", "0000"}}));
    insert(contactValues(2, "Shop", {{"mobile", "+97455123"}}));
    insert(contactValues(3, "Ali Trading", {{"first_name", "Ali"}, {"last_name", "Hassan"}}));
    insert(contactValues(4, "O'Neil Foods", {{"middle_name", "50%"}}));
    insert(contactValues(5, "Supplier", {{"type", "supplier"}, {"last_name", "ali"}}));

    using Ids = std::vector<long long>;
    const struct {
        const char* search;
        Ids ids;
    } cases[] = {{"55", {2}},     {"ALI", {3, 5}},  {"hass", {3}},
                 {"o'neil", {4}}, {"Walk-in", {1}}, {"nobody", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(found(c.search), c.ids) << c.search;
    EXPECT_EQ(found("").size(), 5u);
    EXPECT_EQ(runTask(store().getContacts(std::nullopt, std::string("nobody"))), "");
    const Json both = StoreInputs::rowsOf(runTask(store().getContacts(2, std::string("Ali"))));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0]["id"], 2) << "an id wins over a search text";
}

TEST_P(ContactMSSQLTest, UpdateSetsTheWrittenColumnsOfThatIdOnly) {
    insert(contactValues(1, "First"));
    insert(contactValues(2, "Second"));
    LogCapture log;
    EXPECT_EQ(runTask(store().updateContact(
                  1, contactValues(999, "First, edited", {{"shipping_address", "Zone 56"}}))),
              (Json{{"status", "success"}, {"message", "Contact updated successfully"}}));
    EXPECT_EQ(log.lines().front(), "📌 Updating Contact with ID: 1");
    EXPECT_EQ(byId(1)[0]["name"], "First, edited");
    EXPECT_EQ(byId(1)[0]["shipping_address"], "Zone 56");
    EXPECT_EQ(byId(2)[0]["name"], "Second");
    EXPECT_TRUE(byId(999).empty());

    EXPECT_EQ(runTask(store().updateContact(42, contactValues(42, "Ghost")))["status"], "success");
    EXPECT_EQ(StoreInputs::rowsOf(runTask(store().getContacts())).size(), 2u);

    const Json failed =
        runTask(store().updateContact(1, contactValues(1, "Bad", {{"created_by", "not a number"}})));
    EXPECT_EQ(failed["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(failed["message"], "❌ Error while updating contact: "))
        << failed.dump();
    EXPECT_EQ(byId(1)[0]["name"], "First, edited");
}

TEST_P(ContactMSSQLTest, NotConnectedSearchGivesTheEmptyTextAndWritesTheErrorMap) {
    MSSQLConnection fresh(nullptr);
    const Json notConnected = {{"status", "error"}, {"message", "❌ Not connected to the database."}};
    EXPECT_EQ(runTask(ContactMSSQL(fresh).getContacts(std::nullopt, std::string("Ali"))), "");
    EXPECT_EQ(runTask(ContactMSSQL(fresh).insertContact(contactValues(1, "a"))), notConnected);
    EXPECT_EQ(runTask(ContactMSSQL(fresh).updateContact(1, contactValues(1, "a"))), notConnected);
    EXPECT_TRUE(recorder().statements().empty());
}

INSTANTIATE_MSSQL_TARGETS(ContactMSSQLTest);
