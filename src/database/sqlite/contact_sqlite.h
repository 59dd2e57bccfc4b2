#pragma once

#include "database/contact_store.h"
#include "database/database_helper.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The contacts table (customers and suppliers). Values come from the contact
// controller, already defaulted, keyed by column name.
class ContactSqlite : public ContactStore {
public:
    ContactSqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // The row with the id when one is given; else the rows whose mobile,
    // first, middle, last or full name contain the search text when it is not
    // empty; else every row. Throws on a failed query.
    QCoro::Task<Rows> getContacts(std::optional<long long> contactId = std::nullopt,
                                  std::optional<std::string> search = std::nullopt) override;

    QCoro::Task<std::vector<ContactCardRow>> getCustomerCards() override;

    // Sets every written column but id of the row with that id. A status map;
    // success also when no row has the id.
    QCoro::Task<Json> updateContact(long long contactId, Json values) override;

    // Writes the row, replacing a stored row with the same id whole (its
    // unwritten dates become NULL). A status map.
    QCoro::Task<Json> insertContact(Json values) override;

private:
    DatabaseHelper& m_dbHelper;
};
