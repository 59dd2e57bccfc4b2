#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Customers and suppliers in the SQL Server table Contacts. Never throws.
class ContactMSSQL {
public:
    explicit ContactMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // The row with the id when one is given; else the rows whose mobile,
    // first, middle, last or full name contain the search text when it is not
    // empty; else every row. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getContacts(std::optional<long long> contactId = std::nullopt,
                                         std::optional<std::string> search = std::nullopt);

    // id, name, mobile and type of the rows whose type is "customer" as the
    // table's collation compares; JSON text as getContacts gives it.
    QCoro::Task<std::string> getCustomerCards();

    // Sets every written column but id of the row with that id. A status map;
    // success also when no row has the id.
    QCoro::Task<Json> updateContact(long long contactId, Json values);

    // A plain insert: a stored id is refused (the error map), not replaced.
    QCoro::Task<Json> insertContact(Json values);

private:
    MSSQLConnection& m_connection;
};
