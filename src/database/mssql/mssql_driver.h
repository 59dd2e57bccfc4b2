#pragma once

#include "database/mssql/mssql_session.h"

#include <memory>
#include <string>

// What the client's connect hands to a driver.
struct MSSQLLogin {
    std::string server; // address, a comma and the port ("10.0.0.5,1433"); the port may be empty
    std::string database;
    std::string user;
    std::string password;
    int loginTimeoutSeconds = 30;
};

// Opens sessions. The production driver speaks ODBC (OdbcDriver); the tests
// put a SQLite-backed stand-in or a recording decorator in its place.
// open() blocks and is called off the user-interface thread; it throws
// MSSQLError when the login fails.
class MSSQLDriver {
public:
    virtual ~MSSQLDriver() = default;
    virtual std::unique_ptr<MSSQLSession> open(const MSSQLLogin& login) = 0;
};
