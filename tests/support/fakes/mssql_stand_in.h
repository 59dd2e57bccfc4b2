#pragma once

#include "database/mssql/mssql_driver.h"
#include "database/mssql/mssql_error.h"
#include "database/mssql/mssql_statements.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A stand-in for SQL Server in the tests: runs the stores' T-SQL on a SQLite
// file whose tables are translated from sql/mssql_schema.sql.
//
// What it models: STRICT column kinds; given keys that refuse a missing id and
// identity keys that refuse an explicit one unless SET IDENTITY_INSERT is on
// (error 544); case-insensitive comparison and ordering of text; T-SQL LIKE;
// GETDATE() from the program's clock; date-time columns that refuse text that
// is no date-time and give values back as "yyyy-MM-dd HH:mm:ss.zzz";
// SQL Server's error numbers and message shapes behind the FreeTDS driver
// prefixes; READ COMMITTED transactions (reads see what others committed,
// writes wait for each other) and sp_getapplock, whose locks hold across
// processes on one file, as two tills on one server.
//
// It accepts only the T-SQL forms the stores use (TOP n, OUTPUT INSERTED.col,
// GETDATE(), N'...', [names], the sp_getapplock batch, SET IDENTITY_INSERT)
// and refuses SQLite forms (LIMIT, RETURNING, INSERT OR REPLACE, ||, SQLite
// functions, ...): a refused statement fails with an error whose text starts
// "[stand-in]" and is kept in rejections(), which the test fixtures check.
//
// It cannot prove SQL Server's real grammar, locking or wire details; the
// same tests run against a real server through POS_MSSQL_DSN.
class MSSQLStandIn : public MSSQLDriver {
public:
    // Opens (creating with the shipped schema when new) the SQLite file.
    explicit MSSQLStandIn(const std::string& path, std::string databaseName = "pos");
    ~MSSQLStandIn() override;

    std::unique_ptr<MSSQLSession> open(const MSSQLLogin& login) override;

    // Logins from now on fail with this error (none: they succeed again).
    void failLogins(std::optional<MSSQLError> error);
    // A login refused as SQL Server refuses a wrong password.
    static MSSQLError loginFailed(const std::string& user);
    std::vector<MSSQLLogin> logins() const;

    // Off: sp_getapplock grants every request at once without locking, for
    // the tests that show what the invoice lock prevents.
    void setApplicationLocking(bool on);
    // Each transaction's first write waits this long first, as over a slow
    // network: the race tests widen the window between a transaction's reads
    // and its writes with it.
    void setFirstWriteDelay(std::chrono::milliseconds delay);

    // After this many more INSERT statements, every statement of every
    // session fails as over a lost link (SQLSTATE 08S01), until called again
    // (none: the link is back).
    void loseLinkAfterInserts(std::optional<long long> inserts);
    // The error of a statement over a lost link.
    static MSSQLError linkLost();

    // Whether SET IDENTITY_INSERT is permitted (a login may lack the right).
    void setIdentityInsertAllowed(bool allowed);

    // Statements refused as not T-SQL, oldest first.
    std::vector<std::string> rejections() const;
    void clearRejections();

    const std::string& path() const;

    // Takes one row for a table of the shipped schema, as the cells that a
    // store's INSERT would carry (a cell without a value is GETDATE()).
    using RowSink = std::function<void(const std::string& table, const std::vector<MssqlCell>& cells)>;
    // Writes the rows that `fill` hands to its sink straight into the file, in
    // one transaction, leaving them as the stores' INSERTs would: the same
    // column kinds, date-time checks and refusal of an explicit identity id,
    // but without translating a statement per row, so fixtures of many
    // thousand rows take seconds. A refused row throws and nothing is kept.
    void writeRows(const std::function<void(const RowSink&)>& fill);

    // The prefix that unixODBC and FreeTDS put before a server message.
    static constexpr const char* driverPrefix = "[unixODBC][FreeTDS][SQL Server]";

    struct State;

private:
    std::shared_ptr<State> m_state;
};
