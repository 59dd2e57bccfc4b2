#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// Empties a SQL Server table by name (the load-data screens' "Delete All").
class MSSQLService {
public:
    explicit MSSQLService(MSSQLConnection& connection) : m_connection(connection) {}

    // Status map: "success" (also for an empty table), or "error" when not
    // connected, for a name outside the fixed list, or when the statement failed.
    QCoro::Task<Json> deleteMSSQL(std::string table);

    // The only names accepted; "contacts" reaches the table Contacts, as
    // table names compare case-insensitively on the server.
    static bool isDeletableTable(const std::string& table);

private:
    MSSQLConnection& m_connection;
};
