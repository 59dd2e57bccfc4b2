#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_statements.h"
#include "database/schema/reference_columns.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// What the SQL Server store of one kind says beyond its table.
struct MssqlKindTexts {
    const char* readErrorPrefix;
    const char* insertedLine;   // the console line after a stored row
    const char* successMessage; // of the status map
    const char* errorPrefix;    // of the status map's message
    // The decode-failure line names the row's id.
    bool decodeFailureNamesId = false;
    // The table's key is generated on the server but the row keeps the
    // server's id (IDENTITY_INSERT); refused, the database's id is used.
    bool keepGivenIdentity = false;
};

// The one implementation behind the SQL Server reference-data and
// cash-drawer stores. Reads answer JSON text ("" for none, when not connected
// and on errors); inserts answer a status map and never throw.
class ReferenceMSSQL {
public:
    static const MssqlKindTexts& texts(ReferenceKind kind);

    template <typename Record>
    static QCoro::Task<std::string> read(MSSQLConnection& connection, const ReferenceTable<Record>& table,
                                         std::optional<long long> filter) {
        return read(connection, table.info, encodedColumns(table), texts(table.info.kind), filter);
    }
    template <typename Record>
    static QCoro::Task<Json> insert(MSSQLConnection& connection, const ReferenceTable<Record>& table,
                                    const Record& record) {
        std::vector<MssqlCell> cells =
            MssqlStatements::cells(table.columns.columns(), table.columns.valuesOf(record));
        return insert(connection, table.info.table, table.info.kindWord, texts(table.info.kind),
                      std::move(cells));
    }

    static QCoro::Task<std::string> read(MSSQLConnection& connection, ReferenceTableInfo table,
                                         std::vector<std::string> base64Columns, MssqlKindTexts texts,
                                         std::optional<long long> filter);
    static QCoro::Task<Json> insert(MSSQLConnection& connection, std::string table, std::string kindWord,
                                    MssqlKindTexts texts, std::vector<MssqlCell> cells);

private:
    template <typename Record>
    static std::vector<std::string> encodedColumns(const ReferenceTable<Record>& table) {
        std::vector<std::string> out;
        for (const ColumnDescription& column : table.columns.columns().columns())
            if (column.base64OnServer)
                out.push_back(column.name);
        return out;
    }
};
