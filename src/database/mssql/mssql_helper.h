#pragma once

#include "database/mssql/mssql_connection.h"

#include <QCoro/QCoroTask>

// Opens the shared SQL Server connection from the saved server settings.
class MSSQLHelper {
public:
    explicit MSSQLHelper(MSSQLConnection& connection) : m_connection(connection) {}

    // Reads serverIpAddress, serverPort ("1433" only while unset),
    // serverDatabaseName, serverUsername and the sealed serverPassword. When
    // address, database, user and password are all non-empty, starts a
    // connect to "address,port" with a 30-second login timeout and returns
    // without waiting for it; its outcome goes to isMssqlConnected (and the
    // error text to MssqlError). Otherwise does nothing at all.
    QCoro::Task<void> initializeConnection();

private:
    MSSQLConnection& m_connection;
};
