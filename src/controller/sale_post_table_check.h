#pragma once

#include <QCoro/QCoroTask>

class MSSQLConnection;

// What a till on SQL Server is told of the sale_posts table after a connect:
// the store only reports what the database lacks.
class SalePostTableCheck {
public:
    // Tells the console, and the cashier once per process, when the database
    // lacks the table (the console alone when the table lacks its stamp
    // column, as it is still shared); true when the table is whole. Never
    // throws.
    static QCoro::Task<bool> afterConnect(MSSQLConnection& connection);
    // A test's program starts anew: the cashier has not been told.
    static void resetForTests();

    // What a till on a SQL Server database without the table is told.
    static constexpr const char* missingTableText =
        "This SQL Server database has no table for what the tills send, so each till knows only its own "
        "sends: run sql/mssql_schema.sql again so that tills share what they send.";
};
