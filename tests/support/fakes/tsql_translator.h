#pragma once

#include "mssql_schema_script.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A statement form that the stand-in refuses because it is not T-SQL (LIMIT,
// RETURNING, INSERT OR REPLACE, ||, SQLite functions, ...) or not one the
// stores are meant to use. Such a refusal is a fault in the store, never a
// server error, so the stand-in reports it loudly.
class TsqlRejection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error that SQL Server itself would raise for the statement text (an
// empty IN list, ...), with its number.
class TsqlServerError : public std::runtime_error {
public:
    TsqlServerError(long number, const std::string& message, std::string state)
        : std::runtime_error(message), number(number), state(std::move(state)) {}
    long number;
    std::string state;
};

// One statement of a T-SQL batch, checked and turned into what the stand-in runs.
struct TsqlStatement {
    enum class Kind {
        Select,
        Insert,
        Update,
        Delete,
        SetIdentityInsert,
        SetNoCount,
        Declare,
        GetAppLock,
        SelectVariable
    };
    Kind kind = Kind::Select;
    std::string tsql;   // the statement as written
    std::string sqlite; // what SQLite runs (Select, Insert, Update, Delete)
    int parameters = 0; // "?" placeholders in this statement
    std::string table;  // the table of Insert, Update, Delete, SetIdentityInsert
    std::vector<std::string> insertColumns;
    std::map<std::string, int> parameterOfColumn; // column written from a "?": its index within the statement
    bool on = false;                              // SET ... ON
    std::string variable;                         // Declare, GetAppLock, SelectVariable
    std::string alias;                            // SelectVariable
    std::string resource;                         // GetAppLock
    long lockTimeoutMs = -1;                      // GetAppLock
};

// Reads a batch of T-SQL and accepts only the forms that the SQL Server stores
// use; throws TsqlRejection on anything else and TsqlServerError where SQL
// Server would refuse the text itself.
class TsqlTranslator {
public:
    explicit TsqlTranslator(const MSSQLSchemaScript& schema) : m_schema(schema) {}
    std::vector<TsqlStatement> translate(const std::string& batch) const;

    // Functions a statement may call (T-SQL's own; the stand-in registers
    // those SQLite lacks).
    static const std::vector<std::string>& functions();

private:
    const MSSQLSchemaScript& m_schema;
};
