/*
 * Inserts one row: the map becomes cells by the table's column description, the cells become a
 * statement, and the outcome or a thrown error becomes a status map.
 */
#include "database/mssql/catalogue_mssql.h"

#include "database/mssql/mssql_statements.h"
#include "helpers/log.h"

// connection and columns are held by reference across the await, so both must outlive the task.
QCoro::Task<Json> insertCatalogueMssqlRow(MSSQLConnection& connection, const TableColumns& columns, Json map,
                                          CatalogueMssqlTexts texts) {
    if (!connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        const std::vector<MssqlCell> cells = MssqlStatements::cells(columns, map);
        // With an empty starting text the first cell must exist and hold a value, since it is
        // dereferenced for the console line.
        if (texts.starting.empty())
            Log::line(cells.front().value->dump());
        else
            Log::line(texts.starting);
        const MssqlStatement statement = MssqlStatements::insert(columns.table(), cells);
        co_await connection.statement(statement.sql, statement.args);
        Log::line(texts.done);
        co_return MssqlStatements::status("success", texts.success);
    } catch (const std::exception& e) {
        co_return MssqlStatements::status("error", texts.errorPrefix + e.what());
    }
}
