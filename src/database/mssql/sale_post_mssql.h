#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/sale_post_store.h"

// The sale posts of the SQL Server store, shared by every till on it. The
// program creates no table there: sql/mssql_schema.sql does. Each claim is
// one statement in a transaction of its own, so the server decides which of
// two tills wins. Without a connection every call throws.
class SalePostMSSQL : public SalePostStore {
public:
    explicit SalePostMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    QCoro::Task<std::optional<Row>> find(long long sellId) override;
    QCoro::Task<void> start(long long sellId, std::string key) override;
    QCoro::Task<bool> claim(long long sellId, std::string newKey, bool anyway) override;
    QCoro::Task<void> release(long long sellId) override;
    QCoro::Task<void> noteTaken(long long sellId) override;
    QCoro::Task<void> drop(long long sellId) override;
    QCoro::Task<void> settle(long long sellId, std::string newKey) override;
    QCoro::Task<void> adopt(long long sellId, Row row) override;

    // True when the database has the table; false when it does not (error
    // 208). Other failures, no connection included, are thrown.
    QCoro::Task<bool> hasTable();

    // What a till on a SQL Server database without the table is told.
    static constexpr const char* missingTableText =
        "This SQL Server database has no table for what the tills send, so each till knows only its own "
        "sends: run sql/mssql_schema.sql again so that tills share what they send.";

    // After a connect: tells the console, and the cashier once per process,
    // when the database lacks the table; true when it has it. Never throws.
    static QCoro::Task<bool> checkTable(MSSQLConnection& connection);

private:
    QCoro::Task<long long> change(std::string sql, SqlArgs args);
    void requireConnection() const;

    MSSQLConnection& m_connection;
};
