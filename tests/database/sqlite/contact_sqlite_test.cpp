#include "database/database_helper.h"
#include "database/schema/contact_columns.h"
#include "database/sqlite/contact_sqlite.h"
#include "model/contact_model.h"
#include "pos_test.h"
#include "store_inputs.h"

namespace {

using StoreInputs::contactValues;

} // namespace

class ContactSqliteTest : public PosTest {
protected:
    Json insert(const Json& values) { return runTask(m_store.insertContact(values)); }
    Rows byId(long long id) { return runTask(m_store.getContacts(id)); }
    std::vector<long long> found(const std::string& search) {
        std::vector<long long> ids;
        for (const Row& r : runTask(m_store.getContacts(std::nullopt, search)))
            ids.push_back(r["id"].get<long long>());
        return ids;
    }
    void setCreatedAt(long long id, const std::string& when) {
        runTask([](long long id, std::string when) -> QCoro::Task<void> {
            Database* db = co_await DatabaseHelper::instance().database();
            Json values = {{"created_at", when}};
            SqlArgs args{id};
            co_await db->update("contacts", std::move(values), "id = ?", std::move(args));
        }(id, when));
    }

    ContactSqlite m_store;
};

TEST_F(ContactSqliteTest, AnInsertedContactReadsBackWithEveryColumnAndNoServerFields) {
    const Json result = insert(contactValues(7, "Ali's Shop",
                                             {{"mobile", "+974 5555 1234"},
                                              {"balance", 15.75},
                                              {"is_default", 1},
                                              {"dob", "1990-05-01T00:00:00.000"},
                                              {"shipping_custom_field_details", R"({"zone_number":"56"})"},
                                              {"first_name", "علي"}}));
    EXPECT_EQ(result.dump(), R"({"status":"success","message":"Contact inserted successfully"})");

    const Rows rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 57u);
    const Contact c = Contact::fromJson(rows[0]);
    EXPECT_EQ(c.name, "Ali's Shop");
    EXPECT_EQ(c.firstName, "علي");
    EXPECT_EQ(c.balance, 15.75);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.dob->toIso8601(), "1990-05-01T00:00:00.000");
    EXPECT_EQ(c.shippingCustomFieldDetails, R"({"zone_number":"56"})");
    EXPECT_FALSE(c.createdAt || c.updatedAt || c.deletedAt);
    EXPECT_FALSE(c.sellDue || c.openingBalance || c.totalInvoice);
    EXPECT_EQ(c.invoiceReceived, 0);
    EXPECT_TRUE(c.customerGroup.is_null());
}

TEST_F(ContactSqliteTest, ASecondInsertOfAnIdReplacesTheWholeRow) {
    insert(contactValues(7, "Old name", {{"mobile", "111"}}));
    setCreatedAt(7, "2024-01-01T00:00:00.000");
    ASSERT_EQ(byId(7)[0]["created_at"], "2024-01-01T00:00:00.000");

    EXPECT_EQ(insert(contactValues(7, "New name"))["status"], "success");
    const Rows rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "New name");
    EXPECT_EQ(rows[0]["mobile"], "");
    EXPECT_TRUE(rows[0]["created_at"].is_null());
    EXPECT_EQ(runTask(m_store.getContacts()).size(), 1u);
}

TEST_F(ContactSqliteTest, SearchLooksInMobileAndNamesWithLikeRules) {
    insert(contactValues(1, "Walk-in Customer", {{"mobile", "0000"}}));
    insert(contactValues(2, "Shop", {{"mobile", "+97455123"}}));
    insert(contactValues(3, "Ali Trading", {{"first_name", "Ali"}, {"last_name", "Hassan"}}));
    insert(contactValues(4, "Élodie", {{"middle_name", "50%"}}));
    insert(contactValues(5, "Supplier", {{"type", "supplier"}, {"last_name", "ali"}}));

    using Ids = std::vector<long long>;
    const struct {
        const char* search;
        Ids ids;
    } cases[] = {
        {"55", {2}},    {"ALI", {3, 5}}, {"hass", {3}},    {"élodie", {}}, {"Élodie", {4}},
        {"0%", {1, 4}}, {"_0", {1, 4}},  {"Walk-in", {1}}, {"nobody", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.search), c.ids) << c.search;

    EXPECT_EQ(found("").size(), 5u);
    // An id wins over a search text.
    const Rows both = runTask(m_store.getContacts(2, std::string("Ali")));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0]["id"], 2);
}

TEST_F(ContactSqliteTest, UpdateSetsTheWrittenColumnsOfThatIdOnly) {
    insert(contactValues(1, "First"));
    insert(contactValues(2, "Second"));
    setCreatedAt(1, "2024-01-01T00:00:00.000");

    const Json result = runTask(
        m_store.updateContact(1, contactValues(999, "First, edited", {{"shipping_address", "Zone 56"}})));
    EXPECT_EQ(result.dump(), R"({"status":"success","message":"Contact updated successfully"})");
    const Row first = byId(1)[0];
    EXPECT_EQ(first["name"], "First, edited");
    EXPECT_EQ(first["shipping_address"], "Zone 56");
    EXPECT_EQ(first["created_at"], "2024-01-01T00:00:00.000");
    EXPECT_EQ(byId(2)[0]["name"], "Second");
    EXPECT_TRUE(byId(999).empty());

    // No row with the id: nothing changes, and the update still reports success.
    EXPECT_EQ(runTask(m_store.updateContact(42, contactValues(42, "Ghost")))["status"], "success");
    EXPECT_EQ(runTask(m_store.getContacts()).size(), 2u);
}

TEST_F(ContactSqliteTest, AFailedStatementGivesTheErrorStatus) {
    const Json insertResult = insert(contactValues(1, "Bad", {{"mobile", Json::array({1, 2})}}));
    EXPECT_EQ(insertResult["status"], "error");
    EXPECT_EQ(insertResult["message"].get<std::string>().rfind("❌ Error while inserting contact: ", 0), 0u);
    EXPECT_TRUE(runTask(m_store.getContacts()).empty());

    insert(contactValues(1, "Good"));
    const Json updateResult =
        runTask(m_store.updateContact(1, contactValues(1, "Bad", {{"city", Json::object()}})));
    EXPECT_EQ(updateResult["status"], "error");
    EXPECT_EQ(updateResult["message"].get<std::string>().rfind("❌ Error while updating contact: ", 0), 0u);
    EXPECT_EQ(byId(1)[0]["name"], "Good");
}
