#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>

// How emptying a table went, told apart without reading the message.
enum class TableDeleteOutcome {
    deleted,      // rows were there and are gone
    alreadyEmpty, // nothing was there (SQL Server cannot tell this from deleted)
    failed,       // not connected, an unknown name, a statement error
};

struct TableDeletion {
    TableDeleteOutcome outcome = TableDeleteOutcome::failed;
    Json status; // the status map the store answers for it

    // The table holds no rows now.
    bool emptied() const { return outcome != TableDeleteOutcome::failed; }
};

// The sales that emptying the sales tables would take away: those not
// deleted, and how many of them the back office does not have.
struct StoredSalesCount {
    long long sales = 0;
    long long unsynchronised = 0;
    bool operator==(const StoredSalesCount&) const = default;
};

// Empties one table by name for the load-data screens' "Delete All":
// SqliteService for the local file, MSSQLService for SQL Server. Each accepts
// only its own known table names.
class TableDeleteService {
public:
    virtual ~TableDeleteService() = default;

    // A status map: "success" when the table was emptied (the local store
    // answers "error" for a table that was already empty).
    virtual QCoro::Task<Json> deleteTable(std::string table) = 0;
    // The same with its outcome beside the status map.
    virtual QCoro::Task<TableDeletion> emptyTable(std::string table) = 0;

    // Counts the stored sales before they are deleted; throws when the store
    // cannot be read.
    virtual QCoro::Task<StoredSalesCount> countSales() = 0;

protected:
    // One statement for both stores, and the reading of its one row.
    static constexpr const char* countSalesSql =
        "SELECT COUNT(*) AS sales, SUM(CASE WHEN is_sync = 1 THEN 0 ELSE 1 END) AS unsynchronised "
        "FROM sells WHERE deleted_at IS NULL";
    static StoredSalesCount salesCountFrom(const Json& rows);
};
