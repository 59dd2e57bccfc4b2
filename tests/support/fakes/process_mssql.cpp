#include "process_mssql.h"

#include "pos_test.h"

#include "database/mssql/mssql_connection.h"
#include "database/mssql/odbc_driver.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {
const MSSQLLogin kLogin{"localhost,1433", "pos", "pos_user", "pos-password", 30};
}

ProcessMSSQL::ProcessMSSQL(const std::string& path, bool connect)
    : m_standIn(std::make_shared<MSSQLStandIn>(path)), m_direct(m_standIn->open(kLogin)) {
    MSSQLConnection& connection = MSSQLConnection::instance();
    connection.resetForTests();
    connection.setDriver(m_standIn);
    if (connect &&
        !runTask(connection.connect(kLogin.server, kLogin.database, kLogin.user, kLogin.password, "30")))
        throw std::runtime_error("the stand-in refused the login");
}

ProcessMSSQL::~ProcessMSSQL() {
    // A refusal fails the test even when the code under test swallowed the error.
    for (const auto& refused : m_standIn->rejections())
        ADD_FAILURE() << "The stand-in refused a statement: " << refused;
    m_direct.reset();
    MSSQLConnection& connection = MSSQLConnection::instance();
    connection.resetForTests();
    connection.setDriver(std::make_shared<OdbcDriver>());
}

Rows ProcessMSSQL::sql(const std::string& statement, const SqlArgs& args) {
    return m_direct->query(statement, args);
}

void ProcessMSSQL::disconnect() {
    MSSQLConnection::instance().resetForTests();
}

void standInSqlite(const MSSQLStandIn& standIn, const std::string& statement) {
    sqlite3* db = nullptr;
    const bool done = sqlite3_open(standIn.path().c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs after a failed open too, since SQLite usually hands back a handle then as well.
    sqlite3_close(db);
    if (!done)
        throw std::runtime_error("stand-in file: " + statement);
}
