/*
 * Turns raw driver text into the short message that what() returns, by cutting known prefixes and
 * trimming the ends. The constructor cleans the text for the base class and keeps the raw form,
 * error number and state beside it.
 */
#include "database/mssql/mssql_error.h"

namespace {
void removeAll(std::string& text, const std::string& part) {
    // The search resumes at the place of the cut, where the following text has moved up, so
    // adjacent repeats go as well.
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos))
        text.erase(pos, part.size());
}
} // namespace

MSSQLError::MSSQLError(const std::string& rawText, long nativeError, std::string sqlState)
    : std::runtime_error(clean(rawText)), m_raw(rawText), m_native(nativeError),
      m_state(std::move(sqlState)) {}

std::string MSSQLError::clean(std::string text) {
    // With these parts, "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Login failed. "
    // becomes "Login failed." after the trim below.
    for (const char* part : {"[Microsoft][ODBC Driver 18 for SQL Server]", "Message: ", "[SQL Server]",
                             "[unixODBC]", "[FreeTDS]"})
        removeAll(text, part);
    const auto first = text.find_first_not_of(" \t\r\n");
    // Nothing but whitespace is left; substr with npos as its start would throw.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
