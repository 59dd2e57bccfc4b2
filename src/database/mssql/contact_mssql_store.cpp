/*
 * Adapts ContactMSSQL to the ContactStore interface. Reads await the JSON text, turn it into rows
 * with MSSQLValues::answerRows and, for customer cards, pick out typed fields; writes pass
 * straight through and keep the status map they get.
 */
#include "database/mssql/contact_mssql_store.h"

#include "database/mssql/mssql_values.h"

QCoro::Task<Rows> ContactMSSQLStore::getContacts(std::optional<long long> contactId,
                                                 std::optional<std::string> search) {
    const std::string text = co_await m_store.getContacts(contactId, std::move(search));
    co_return MSSQLValues::answerRows(text);
}

namespace {
// Reads a field as text whatever its JSON type: a missing key or null gives none, a string comes
// without quotes, and other values are dumped, so the number 5551234 becomes "5551234".
std::optional<std::string> textOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return it->is_string() ? it->get<std::string>() : it->dump();
}
} // namespace

QCoro::Task<std::vector<ContactCardRow>> ContactMSSQLStore::getCustomerCards() {
    const std::string text = co_await m_store.getCustomerCards();
    std::vector<ContactCardRow> cards;
    for (const Json& row : MSSQLValues::answerRows(text)) {
        // The object test has to come first, since value() throws on JSON that is not an object. A
        // row without a type compares as null and is skipped too.
        if (!row.is_object() || row.value("type", Json()) != "customer")
            continue;
        const auto id = row.find("id");
        // The card is kept even when its id is unusable: an id of 12 is stored, while a missing
        // one or the string "12" gives none.
        cards.push_back({id != row.end() && id->is_number_integer() ? std::optional(id->get<long long>())
                                                                     : std::nullopt,
                         textOf(row, "name"), textOf(row, "mobile")});
    }
    co_return cards;
}

QCoro::Task<Json> ContactMSSQLStore::updateContact(long long contactId, Json values) {
    return m_store.updateContact(contactId, std::move(values));
}

QCoro::Task<Json> ContactMSSQLStore::insertContact(Json values) {
    return m_store.insertContact(std::move(values));
}
