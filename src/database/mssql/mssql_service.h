#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/table_delete_service.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// Empties a SQL Server table by name (the load-data screens' "Delete All").
class MSSQLService : public TableDeleteService {
public:
    explicit MSSQLService(MSSQLConnection& connection) : m_connection(connection) {}

    // Status map: "success" (also for an empty table), or "error" when not
    // connected, for a name outside the fixed list, or when the statement failed.
    QCoro::Task<Json> deleteMSSQL(std::string table);
    QCoro::Task<Json> deleteTable(std::string table) override { return deleteMSSQL(std::move(table)); }
    // "success" counts as deleted: the server's answer does not say whether
    // any row was there.
    QCoro::Task<TableDeletion> emptyTable(std::string table) override;
    // Throws "❌ Not connected to the database." without a connection.
    QCoro::Task<StoredSalesCount> countSales() override;

    // The only names accepted; "contacts" reaches the table Contacts, as
    // table names compare case-insensitively on the server.
    static bool isDeletableTable(const std::string& table);

private:
    MSSQLConnection& m_connection;
};
