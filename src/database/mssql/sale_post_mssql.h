#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/sale_post_table.h"

// The sale posts of the SQL Server store, shared by every till on it. The
// program creates no table there: sql/mssql_schema.sql does. Each claim is
// one statement in a transaction of its own, so the server decides which of
// two tills wins. Without a connection every call throws. It tells the
// cashier nothing: what the database lacks is its caller's to say.
class SalePostMSSQL : public SalePostTable {
public:
    explicit SalePostMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    enum class TableShape {
        missing,      // no table: made before it (error 208)
        withoutStamp, // the table, made before its stamp column (error 207)
        whole,
    };
    // What the database holds of the table. Other failures, no connection
    // included, are thrown.
    QCoro::Task<TableShape> tableShape();

protected:
    QCoro::Task<long long> run(Steps steps, std::optional<ClaimWrite> claim) override;
    QCoro::Task<Rows> read(Step step) override;
    bool lostRace(const std::exception& e) const override;
    std::string claimName(long long sellId) const override;

private:
    void requireConnection() const;

    MSSQLConnection& m_connection;
};
