#pragma once

#include "database/mssql/mssql_connection.h"

#include <QCoro/QCoroTask>

// Opens the shared SQL Server connection from the saved server settings.
class MSSQLHelper {
public:
    // Run after a connect that succeeded, before its outcome is recorded
    // (the controllers' look at what the database holds).
    using AfterConnect = QCoro::Task<bool> (*)(MSSQLConnection&);

    explicit MSSQLHelper(MSSQLConnection& connection, AfterConnect afterConnect = nullptr)
        : m_connection(connection), m_afterConnect(afterConnect) {}

    // Reads serverIpAddress, serverPort ("1433" only while unset),
    // serverDatabaseName, serverUsername and the sealed serverPassword. When
    // address, database, user and password are all non-empty, starts a
    // connect to "address,port" with a 30-second login timeout and returns
    // without waiting for it; its outcome goes to isMssqlConnected (and the
    // error text to MssqlError), after the AfterConnect given. Otherwise does
    // nothing at all.
    QCoro::Task<void> initializeConnection();

private:
    MSSQLConnection& m_connection;
    AfterConnect m_afterConnect;
};
