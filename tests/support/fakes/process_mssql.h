#pragma once

#include "mssql_stand_in.h"

#include "database/sqlite_connection.h" // Rows, SqlArgs

#include <memory>
#include <string>

// Puts a stand-in behind the process-wide SQL Server connection that the
// controllers use, for one test, and gives the connection back as a new
// process has it (not connected, ODBC driver) when it goes.
class ProcessMSSQL {
public:
    // The stand-in's database file; connected at once unless told otherwise.
    explicit ProcessMSSQL(const std::string& path, bool connect = true);
    ~ProcessMSSQL();
    ProcessMSSQL(const ProcessMSSQL&) = delete;
    ProcessMSSQL& operator=(const ProcessMSSQL&) = delete;

    MSSQLStandIn& standIn() { return *m_standIn; }
    // Direct access to the stand-in database for arranging and checking.
    Rows sql(const std::string& statement, const SqlArgs& args = {});
    // The connection as before any connect (not connected); the stand-in
    // still answers the next login.
    void disconnect();

private:
    std::shared_ptr<MSSQLStandIn> m_standIn;
    std::unique_ptr<MSSQLSession> m_direct;
};

// Runs plain SQLite on a stand-in's file, beyond what T-SQL allows (to break
// a table, say). Throws when SQLite refuses it.
void standInSqlite(const MSSQLStandIn& standIn, const std::string& statement);
