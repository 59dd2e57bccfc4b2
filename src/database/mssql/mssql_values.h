#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How values look on their way between the SQL Server stores and the client,
// shared by the production client and the test stand-in so both render rows
// the same way.
namespace MSSQLValues {

// The client's query answer: the rows as a JSON array, or the empty text when
// there are none.
std::string answerText(const Rows& rows);
// The rows of a query answer, for the stores' readers: the empty text is no
// rows (the answer for none, no connection and errors alike); text that is no
// JSON list gives the console line `errorLine` + the error, and no rows.
Rows answerRows(const std::string& text, const char* errorLine = "❌ Error parsing JSON: ");

// The client's statement answer. It names the number of rows changed, never a value.
std::string statementAnswer(long long rowsChanged);

// A date-time column's value: "yyyy-MM-dd HH:mm:ss.zzz", followed by three
// more digits when the microseconds are not 0.
std::string dateTimeText(int year, int month, int day, int hour, int minute, int second, int micros);
// The same for a date-time written as text ("yyyy-MM-dd", with a time after a
// blank or a T, any fraction, an optional zone that is dropped as SQL Server
// drops it for a datetime2). None when the text is no date-time.
std::optional<std::string> dateTimeText(std::string_view text);

// Text with each single quote doubled: the body of a T-SQL string literal.
std::string escapeString(std::string_view text);

// Names that may be written in Arabic are kept as base64 (standard alphabet,
// padded) of their UTF-8 bytes; Base64Text::fromBase64 reads them back.
std::string toBase64(std::string_view text);

// Decodes the named columns of each row of a read answer in place. A value
// that is not a string is left alone; one that fails to decode is left as it
// came, onFailure is told (row, column, error text) and the row is kept.
using DecodeFailure =
    std::function<void(const Json& row, const std::string& column, const std::string& error)>;
void decodeBase64Columns(Json& rows, const std::vector<std::string>& columns, const DecodeFailure& onFailure);

} // namespace MSSQLValues
