#include "database/mssql/contact_mssql_store.h"

#include "database/mssql/mssql_values.h"

QCoro::Task<Rows> ContactMSSQLStore::getContacts(std::optional<long long> contactId,
                                                 std::optional<std::string> search) {
    const std::string text = co_await m_store.getContacts(contactId, std::move(search));
    co_return MSSQLValues::answerRows(text);
}

QCoro::Task<Json> ContactMSSQLStore::updateContact(long long contactId, Json values) {
    return m_store.updateContact(contactId, std::move(values));
}

QCoro::Task<Json> ContactMSSQLStore::insertContact(Json values) {
    return m_store.insertContact(std::move(values));
}
