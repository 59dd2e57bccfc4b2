#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// A stored customer as a list of cards shows it.
struct ContactCardRow {
    std::optional<long long> id;
    std::optional<std::string> name;
    std::optional<std::string> mobile;
};

// Stored contacts as the contact controller uses them: ContactSqlite answers
// in this shape itself, ContactMSSQLStore turns ContactMSSQL's JSON text into
// rows. Values are keyed by column name, already defaulted.
class ContactStore {
public:
    virtual ~ContactStore() = default;

    // The row with the id when one is given; else the rows matching the search
    // text when it is not empty; else every row. Contacts of every type.
    virtual QCoro::Task<Rows> getContacts(std::optional<long long> contactId,
                                          std::optional<std::string> search) = 0;
    // Every stored customer (type exactly "customer"), in stored order, with
    // only the columns a card shows. Throws where getContacts would.
    virtual QCoro::Task<std::vector<ContactCardRow>> getCustomerCards() = 0;
    // Status maps. A stored id is replaced locally and refused on SQL Server.
    virtual QCoro::Task<Json> updateContact(long long contactId, Json values) = 0;
    virtual QCoro::Task<Json> insertContact(Json values) = 0;
};
