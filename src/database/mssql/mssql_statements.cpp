/*
 * Turns rows and column descriptions into T-SQL text with a matching argument list, and runs reads
 * that answer JSON text. Cells made from a described table feed the insert builder, and the
 * finished statement goes to the connection with its arguments beside it. Placeholders are matched
 * by position, so text and arguments have to grow in the same order. Table and column names are
 * pasted into the text as they come, so callers must take them from fixed descriptions.
 */
#include "database/mssql/mssql_statements.h"

#include "database/mssql/mssql_values.h"
#include "database/schema/link_id.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"

#include <stdexcept>

namespace MssqlStatements {

const char* const notConnectedText = "❌ Not connected to the database.";

Json status(const char* status, const std::string& message) {
    Json map = Json::object();
    map["status"] = status;
    map["message"] = message;
    return map;
}

Json notConnected() {
    return status("error", notConnectedText);
}

MssqlStatement insert(const std::string& table, const std::vector<MssqlCell>& cells, bool withId) {
    std::string names;
    std::string values;
    SqlArgs args;
    for (const auto& cell : cells) {
        if (!withId && cell.column == "id")
            continue;
        names += (names.empty() ? "" : ", ") + cell.column;
        values += values.empty() ? "" : ", ";
        // A cell without a value adds no argument, so the count of "?" stays equal to the count of
        // arguments. A cell holding a JSON null does have a value and is bound as NULL.
        if (cell.value) {
            values += "?";
            args.push_back(*cell.value);
        } else {
            values += "GETDATE()";
        }
    }
    return {"INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")", std::move(args)};
}

MssqlStatement insertRow(const std::string& table, const Json& row, const std::string& output) {
    std::vector<MssqlCell> cells;
    for (auto it = row.begin(); it != row.end(); ++it)
        cells.push_back({it.key(), it.value()});
    MssqlStatement statement = insert(table, cells);
    // The +1 steps over the closing bracket of the column list, because T-SQL wants OUTPUT between
    // that list and VALUES: "INSERT INTO t (a) OUTPUT INSERTED.id VALUES (?)".
    if (!output.empty())
        statement.sql.insert(statement.sql.find(") VALUES (") + 1, " OUTPUT INSERTED." + output);
    return statement;
}

MssqlStatement update(const std::string& table, const Json& row, const std::string& where,
                      SqlArgs whereArgs) {
    std::string set;
    SqlArgs args;
    for (auto it = row.begin(); it != row.end(); ++it) {
        set += (set.empty() ? "" : ", ") + it.key() + " = ?";
        args.push_back(it.value());
    }
    // The row's values come first because SET stands before WHERE: a row of two columns fills the
    // first two "?", and the condition's values fill the ones after them.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return {"UPDATE " + table + " SET " + set + " WHERE " + where, std::move(args)};
}

std::vector<MssqlCell> cells(const TableColumns& columns, const Json& map) {
    const Json row = columns.row(map, std::string());
    std::vector<MssqlCell> out;
    for (const ColumnDescription& column : columns.columns()) {
        if (column.source == ColumnSource::CurrentTime) {
            out.push_back({column.name, std::nullopt});
            continue;
        }
        Json value = row.at(column.name);
        // Only these two spellings count as NULL; "Null" stays text.
        if (column.nullText && value.is_string() && (value == "NULL" || value == "null"))
            value = nullptr;
        // The back office sends an unknown price as "": the local file keeps
        // the text, but a numeric server column would refuse the whole row.
        if (column.kind != ColumnKind::Text && value.is_string() &&
            value.get<std::string>().find_first_not_of(" \t") == std::string::npos)
            value = nullptr;
        // This runs after the NULL conversions, so a base64 column whose value has become null is
        // refused here as well.
        if (column.base64OnServer) {
            if (!value.is_string())
                throw std::invalid_argument(column.name + " is not text");
            value = MSSQLValues::toBase64(value.get<std::string>());
        }
        out.push_back({column.name, std::move(value)});
    }
    return out;
}

std::string decodeLine(const Json&, const std::string& column, const std::string& error) {
    return "⚠️ Failed to decode " + column + ": " + error;
}

// The statement, texts and column list are taken by value so that they live in the coroutine while
// it is suspended. The connection is only referenced and must outlive the read.
QCoro::Task<std::string> read(MSSQLConnection& connection, MssqlStatement statement, ReadTexts texts,
                              std::vector<std::string> base64Columns, DecodeLine onDecodeFailure) {
    if (!connection.isConnected()) {
        Log::line(texts.notConnected);
        co_return std::string();
    }
    try {
        if (!texts.queryPrefix.empty())
            Log::line(texts.queryPrefix + statement.sql);
        const std::string answer = co_await connection.query(statement.sql, statement.args);
        if (answer.empty() || answer == "[]") {
            Log::line(texts.none);
            co_return std::string();
        }
        Log::line(texts.found);
        // Without base64 columns the answer goes back exactly as received, without being parsed
        // and written again.
        if (base64Columns.empty())
            co_return answer;
        Json rows = JsonUtil::parseOutside(answer);
        MSSQLValues::decodeBase64Columns(
            rows, base64Columns,
            [&onDecodeFailure](const Json& row, const std::string& column, const std::string& error) {
                Log::line(onDecodeFailure(row, column, error));
            });
        co_return rows.dump();
    } catch (const std::exception& e) {
        Log::line(texts.errorPrefix + e.what());
        co_return std::string();
    }
}

} // namespace MssqlStatements
