/*
 * Reads and writes contacts through the shared database helper, with two ways of failing. Reads
 * let a database error reach the caller, while the writes catch it and answer with a status map.
 * Both writes first pass the caller's values through the contact columns, so the row is shaped by
 * the schema and not by the map alone.
 */
#include "database/sqlite/contact_sqlite.h"

#include "database/schema/contact_columns.h"

namespace {
// The store's statements name the table so; SQLite matches it to "contacts".
const char* const kContactsTable = "Contacts";

Json statusMap(const char* status, const std::string& message) {
    Json map = Json::object();
    map["status"] = status;
    map["message"] = message;
    return map;
}
} // namespace

QCoro::Task<Rows> ContactSqlite::getContacts(std::optional<long long> contactId,
                                             std::optional<std::string> search) {
    Database* db = co_await m_dbHelper.database();
    // An id takes precedence: when both are given, the search text is ignored.
    if (contactId) {
        SqlArgs args{*contactId};
        co_return co_await db->query(kContactsTable, std::vector<std::string>(), "id = ?", std::move(args));
    }
    if (search && !search->empty()) {
        // A search for "ali" becomes "%ali%", which LIKE finds anywhere in a column.
        const Json pattern = "%" + *search + "%";
        // One copy of the pattern for each of the five placeholders below, so a column added there
        // needs a higher count. The parentheses matter: braces would make a list of the two values
        // 5 and pattern.
        SqlArgs args(5, pattern);
        co_return co_await db->query(
            kContactsTable, std::vector<std::string>(),
            "mobile LIKE ? OR first_name LIKE ? OR middle_name LIKE ? OR last_name LIKE ? OR name LIKE ?",
            std::move(args));
    }
    co_return co_await db->query(kContactsTable);
}

QCoro::Task<std::vector<ContactCardRow>> ContactSqlite::getCustomerCards() {
    Database* db = co_await m_dbHelper.database();
    // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
    auto read = [](SqliteConnection& c) {
        std::vector<ContactCardRow> cards;
        // The columns are read by position, so the SELECT must keep the order id, name, mobile.
        c.forEachRow("SELECT id, name, mobile FROM Contacts WHERE type = 'customer'", {},
                     [&cards](const SqlRowView& row) {
                         cards.push_back({row.integer(0), row.text(1), row.text(2)});
                         return true;
                     });
        return cards;
    };
    co_return co_await db->run(std::move(read));
}

QCoro::Task<Json> ContactSqlite::updateContact(long long contactId, Json values) {
    // Awaited outside the try: a failure to get the database is thrown, not turned into a status
    // map.
    Database* db = co_await m_dbHelper.database();
    try {
        Json row = ContactColumns::contacts().row(values, std::string());
        // The WHERE clause alone picks the row; without this, an id in the values could renumber
        // the contact.
        row.erase("id");
        SqlArgs args{contactId};
        co_await db->update(kContactsTable, std::move(row), "id = ?", std::move(args));
        co_return statusMap("success", "Contact updated successfully");
    } catch (const std::exception& e) {
        co_return statusMap("error", std::string("❌ Error while updating contact: ") + e.what());
    }
}

QCoro::Task<Json> ContactSqlite::insertContact(Json values) {
    Database* db = co_await m_dbHelper.database();
    try {
        // Unlike in the update, the id stays in the row, because the Replace rule needs it to
        // collide with the stored contact.
        Json row = ContactColumns::contacts().row(values, std::string());
        co_await db->insert(kContactsTable, std::move(row), ConflictRule::Replace);
        co_return statusMap("success", "Contact inserted successfully");
    } catch (const std::exception& e) {
        co_return statusMap("error", std::string("❌ Error while inserting contact: ") + e.what());
    }
}
