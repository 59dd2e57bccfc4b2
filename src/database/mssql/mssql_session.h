#pragma once

#include "database/sqlite_connection.h" // Row, Rows, SqlArgs

#include <string>

// One open session with a SQL Server database, used by one thread at a time
// (the connection's worker). Statements are T-SQL; every value is bound to a
// "?" placeholder in order, never pasted into the text. Rows come back with
// the value kinds that the stores rely on: whole numbers as integers, reals as
// doubles (so a whole value keeps ".0" in JSON), date-times as text
// "yyyy-MM-dd HH:mm:ss.zzz[uuu]", text as UTF-8, NULL as null.
// Failures throw MSSQLError.
class MSSQLSession {
public:
    virtual ~MSSQLSession() = default;

    // Runs a statement (or a batch) and gives the rows of its first result
    // set with columns; none when it has no such result.
    virtual Rows query(const std::string& sql, const SqlArgs& args = {}) = 0;
    // Runs a statement that changes data and gives the number of rows changed.
    virtual long long execute(const std::string& sql, const SqlArgs& args = {}) = 0;

    // Explicit transactions: until commit or rollback every statement belongs
    // to the transaction; outside one each statement commits by itself.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};
