#pragma once

#include "database/mssql/mssql_driver.h"

#include <string>

// The production driver: unixODBC with FreeTDS (Debian's tdsodbc, registered
// as "FreeTDS" in odbcinst.ini). Encryption is requested.
class OdbcDriver : public MSSQLDriver {
public:
    // With a connection string, every open() uses it as it stands and ignores
    // the login (the tests' POS_MSSQL_DSN); without one, the string is built
    // from the login.
    explicit OdbcDriver(std::string fixedConnectionString = {});

    std::unique_ptr<MSSQLSession> open(const MSSQLLogin& login) override;

    // The FreeTDS connection string of a login. The server's "address,port"
    // is split at its last comma; an empty port is left out.
    static std::string connectionString(const MSSQLLogin& login);
    // A value as an ODBC connection-string attribute: in braces, with "}" doubled.
    static std::string braced(const std::string& value);

    static constexpr const char* driverName = "FreeTDS";

private:
    std::string m_fixed;
};
