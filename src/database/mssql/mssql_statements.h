#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/schema/table_columns.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Pieces shared by the SQL Server stores: statements from column lists with
// every value bound, status maps and the read that answers JSON text.

// One column of an insert: a bound value, or the database's clock.
struct MssqlCell {
    std::string column;
    std::optional<Json> value; // none: GETDATE()
};

struct MssqlStatement {
    std::string sql;
    SqlArgs args;
};

namespace MssqlStatements {

Json status(const char* status, const std::string& message);
// {"status": "error", "message": "❌ Not connected to the database."}
Json notConnected();
extern const char* const notConnectedText;

// INSERT INTO table (columns) VALUES (?, GETDATE(), ...). Column names come
// from fixed descriptions, never from input. withId false leaves out "id".
MssqlStatement insert(const std::string& table, const std::vector<MssqlCell>& cells, bool withId = true);
// The same for a row given as a map from column to value, in the map's order;
// with output, the statement answers that column of the new row (OUTPUT INSERTED.column).
MssqlStatement insertRow(const std::string& table, const Json& row, const std::string& output = {});
// UPDATE table SET column = ?, ... WHERE where; the where's values follow the row's.
MssqlStatement update(const std::string& table, const Json& row, const std::string& where, SqlArgs whereArgs);

// The cells of one row of a described table, as the SQL Server tables keep
// it: stamped columns take GETDATE(), base64 columns carry the base64 text of
// their UTF-8 (they must hold text), the texts "NULL"/"null" of
// columns that may hold them are NULL, link ids are formed (LinkIdError when
// they cannot be).
std::vector<MssqlCell> cells(const TableColumns& columns, const Json& map);

// How a read speaks on the console.
struct ReadTexts {
    std::string queryPrefix = "📌 Executing Query: "; // empty: no line for the statement
    std::string notConnected = notConnectedText;
    std::string found = "✅ Data fetched successfully";
    std::string none = "⚠️ No data found";
    std::string errorPrefix;
};
// The console line for a value of a base64 column that does not decode.
using DecodeLine =
    std::function<std::string(const Json& row, const std::string& column, const std::string& error)>;
std::string decodeLine(const Json& row, const std::string& column, const std::string& error);

// Runs a read after the connected-flag test: the rows as JSON text with the
// base64 columns decoded, "" for none ("[]" counts as none), when not
// connected and on an error. Never throws.
QCoro::Task<std::string> read(MSSQLConnection& connection, MssqlStatement statement, ReadTexts texts,
                              std::vector<std::string> base64Columns = {},
                              DecodeLine onDecodeFailure = decodeLine);

} // namespace MssqlStatements
