/*
 * Runs the same contact cases against the SQLite store and the SQL Server store, with the fixture
 * hiding which one answers. Each test inserts through the helpers, reads back through contacts(),
 * and branches on onSqlite() only where the two stores differ: replacing or refusing a taken id,
 * the matching rules of a search, and the logged lines. Both stores' answers are brought to one
 * JSON array of rows first, so most expectations are written once.
 */
#include "database/mssql/contact_mssql.h"
#include "database/schema/contact_columns.h"
#include "database/sqlite/contact_sqlite.h"
#include "model/contact_model.h"
#include "store_family.h"
#include "store_inputs.h"

#include <algorithm>

namespace {
using StoreInputs::contactValues;
} // namespace

// The contact cases both members answer, each member through its own class
// (the local store answers rows, SQL Server JSON text).
class ContactStoreFamily : public StoreFamilyTest {
protected:
    // Both stores answer the same kind of status map here, so the tests can compare results
    // without knowing the store.
    Json insert(const Json& values) {
        return onSqlite() ? runTask(m_local.insertContact(values))
                          : runTask(ContactMSSQL(connection()).insertContact(values));
    }
    Json update(long long id, const Json& values) {
        return onSqlite() ? runTask(m_local.updateContact(id, values))
                          : runTask(ContactMSSQL(connection()).updateContact(id, values));
    }
    Json contacts(std::optional<long long> id = std::nullopt,
                  std::optional<std::string> search = std::nullopt) {
        // The local rows are only wrapped as JSON, while SQL Server's text goes through rowsOf.
        // With no match that text is empty, and the callers still see an array without rows.
        if (onSqlite())
            return Json(runTask(m_local.getContacts(id, search)));
        return StoreInputs::rowsOf(runTask(ContactMSSQL(connection()).getContacts(id, search)));
    }
    Json byId(long long id) { return contacts(id); }
    // Ids in order for the local store; SQL Server gives no order, so sorted there.
    std::vector<long long> found(const std::string& search) {
        std::vector<long long> ids;
        for (const Json& r : contacts(std::nullopt, search))
            ids.push_back(r["id"].get<long long>());
        if (!onSqlite())
            std::sort(ids.begin(), ids.end());
        return ids;
    }

    ContactSqlite m_local;
};
INSTANTIATE_STORE_FAMILIES(ContactStoreFamily);

TEST_P(ContactStoreFamily, AnInsertedContactReadsBackWithEveryColumn) {
    Json values = contactValues(7, "Ali's Shop",
                                {{"mobile", "+974 5555 1234"},
                                 {"balance", 15.75},
                                 {"is_default", 1},
                                 {"dob", "1990-05-01T00:00:00.000"},
                                 {"first_name", "علي"}});
    // Only the local case sets this column; its text holds quotes and braces of its own and must
    // come back unchanged as a string, not as nested JSON.
    if (onSqlite())
        values["shipping_custom_field_details"] = R"({"zone_number":"56"})";
    // Capturing starts just before the insert, because the SQL Server branch compares the complete
    // list of logged lines, not just one of them.
    LogCapture log;
    const Json result = insert(values);
    EXPECT_EQ(result.dump(), R"({"status":"success","message":"Contact inserted successfully"})");
    if (!onSqlite()) {
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"📌 Inserting Contact...", "✅ Contact Inserted Successfully"}));
    }

    const Json rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    const Contact c = Contact::fromJson(rows[0]);
    EXPECT_EQ(c.name, "Ali's Shop");
    EXPECT_EQ(c.firstName, "علي");
    EXPECT_EQ(c.balance, 15.75);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.dob->toIso8601(), "1990-05-01T00:00:00.000");
    // The insert leaves out the three date columns, so they read back as absent in both stores.
    EXPECT_FALSE(c.createdAt || c.updatedAt || c.deletedAt);
    if (onSqlite()) {
        // The local row has every column and none of the server's own fields.
        EXPECT_EQ(rows[0].size(), 57u);
        EXPECT_EQ(c.shippingCustomFieldDetails, R"({"zone_number":"56"})");
        EXPECT_FALSE(c.sellDue || c.openingBalance || c.totalInvoice);
        EXPECT_EQ(c.invoiceReceived, 0);
        EXPECT_TRUE(c.customerGroup.is_null());
    }
}

TEST_P(ContactStoreFamily, ASecondInsertOfAnIdReplacesLocallyAndIsRefusedOnSqlServer) {
    insert(contactValues(7, "Old name", {{"mobile", "111"}}));
    if (!onSqlite()) {
        // The refusal comes back as a status map, not as an exception, and the first row must keep
        // both its name and its mobile.
        const Json answer = insert(contactValues(7, "New name"));
        EXPECT_EQ(answer["status"], "error");
        EXPECT_TRUE(StoreInputs::startsWith(answer["message"], "❌ Error while inserting contact: "))
            << answer.dump();
        const Json rows = byId(7);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["name"], "Old name");
        EXPECT_EQ(rows[0]["mobile"], "111");
        return;
    }
    // An insert does not write created_at, so a direct statement sets it. Only then can the check
    // below show that the second insert replaced the whole row instead of updating the given
    // columns.
    runStatement("UPDATE contacts SET created_at = '2024-01-01T00:00:00.000' WHERE id = 7");
    ASSERT_EQ(byId(7)[0]["created_at"], "2024-01-01T00:00:00.000");

    EXPECT_EQ(insert(contactValues(7, "New name"))["status"], "success");
    const Json rows = byId(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "New name");
    EXPECT_EQ(rows[0]["mobile"], "");
    EXPECT_TRUE(rows[0]["created_at"].is_null());
    EXPECT_EQ(contacts().size(), 1u);
}

TEST_P(ContactStoreFamily, SearchLooksInMobileAndNames) {
    insert(contactValues(1, "Walk-in Customer", {{"mobile", "0000"}}));
    insert(contactValues(2, "Shop", {{"mobile", "+97455123"}}));
    insert(contactValues(3, "Ali Trading", {{"first_name", "Ali"}, {"last_name", "Hassan"}}));
    // Each member's own matching rules are tried on the fourth.
    insert(contactValues(4, onSqlite() ? "Élodie" : "O'Neil Foods", {{"middle_name", "50%"}}));
    insert(contactValues(5, "Supplier", {{"type", "supplier"}, {"last_name", "ali"}}));

    using Ids = std::vector<long long>;
    // "55" is found inside the mobile +97455123. "ALI" finds contact 3 by its name and contact 5
    // by its last name, so case is ignored and a supplier is not left out.
    const struct {
        const char* search;
        Ids ids;
    } cases[] = {{"55", {2}}, {"ALI", {3, 5}}, {"hass", {3}}, {"Walk-in", {1}}, {"nobody", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(found(c.search), c.ids) << c.search;
    EXPECT_EQ(found("").size(), 5u);
    // An id wins over a search text.
    const Json both = contacts(2, std::string("Ali"));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0]["id"], 2);

    if (onSqlite()) {
        // LIKE rules: ASCII case only, and % and _ are wildcards.
        const struct {
            const char* search;
            // "0%" finds a zero anywhere, as in 0000 and 50%. "_0" needs one character before the
            // zero, which both have too. "élodie" misses "Élodie" because LIKE folds ASCII letters
            // only.
            Ids ids;
        } like[] = {{"élodie", {}}, {"Élodie", {4}}, {"0%", {1, 4}}, {"_0", {1, 4}}};
        for (const auto& c : like)
            EXPECT_EQ(found(c.search), c.ids) << c.search;
    } else {
        // The quote in the search text must reach SQL Server as data, not end the string.
        EXPECT_EQ(found("o'neil"), Ids{4});
        EXPECT_EQ(runTask(ContactMSSQL(connection()).getContacts(std::nullopt, std::string("nobody"))), "");
    }
}

TEST_P(ContactStoreFamily, UpdateSetsTheWrittenColumnsOfThatIdOnly) {
    insert(contactValues(1, "First"));
    insert(contactValues(2, "Second"));
    if (onSqlite())
        runStatement("UPDATE contacts SET created_at = '2024-01-01T00:00:00.000' WHERE id = 1");

    LogCapture log;
    // The values carry id 999 while the call names id 1. The argument decides, and the row keeps
    // its own id, so no contact 999 may appear.
    const Json result = update(1, contactValues(999, "First, edited", {{"shipping_address", "Zone 56"}}));
    EXPECT_EQ(result.dump(), R"({"status":"success","message":"Contact updated successfully"})");
    if (!onSqlite()) {
        EXPECT_EQ(log.lines().front(), "📌 Updating Contact with ID: 1");
    }
    const Json first = byId(1)[0];
    EXPECT_EQ(first["name"], "First, edited");
    EXPECT_EQ(first["shipping_address"], "Zone 56");
    if (onSqlite()) {
        // The update does not write created_at, so the date set by hand survives, unlike after a
        // local insert over the same id.
        EXPECT_EQ(first["created_at"], "2024-01-01T00:00:00.000");
    }
    EXPECT_EQ(byId(2)[0]["name"], "Second");
    EXPECT_TRUE(byId(999).empty());

    // No row with the id: nothing changes, and the update still reports success.
    EXPECT_EQ(update(42, contactValues(42, "Ghost"))["status"], "success");
    // Still two rows: an update of an unknown id must not insert one.
    EXPECT_EQ(contacts().size(), 2u);
}
