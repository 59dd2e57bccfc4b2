/*
 * Builds the connection string for a login, or takes the fixed one, and opens an ODBC session with
 * it.
 */
#include "database/mssql/odbc_driver.h"

#include "database/mssql/odbc_session.h"

OdbcDriver::OdbcDriver(std::string fixedConnectionString) : m_fixed(std::move(fixedConnectionString)) {}

std::unique_ptr<MSSQLSession> OdbcDriver::open(const MSSQLLogin& login) {
    return OdbcSession::open(m_fixed.empty() ? connectionString(login) : m_fixed, login.loginTimeoutSeconds);
}

// Doubling "}" keeps a value from ending its attribute early: "a}b" becomes "{a}}b}", and a ";"
// inside the braces is plain text.
std::string OdbcDriver::braced(const std::string& value) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

std::string OdbcDriver::connectionString(const MSSQLLogin& login) {
    std::string host = login.server;
    std::string port;
    // "host,1433" gives host "host" and port "1433"; without a comma the whole text is the host.
    if (const auto comma = host.rfind(','); comma != std::string::npos) {
        port = host.substr(comma + 1);
        host.resize(comma);
    }
    std::string text = std::string("DRIVER={") + driverName + "};SERVER=" + braced(host) + ";";
    if (!port.empty())
        text += "PORT=" + braced(port) + ";";
    text += "DATABASE=" + braced(login.database) + ";UID=" + braced(login.user) +
            ";PWD=" + braced(login.password) + ";TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require;";
    return text;
}
