#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/sale_post_marks.h"
#include "database/sale_post_store.h"

// The sale posts of one store family in this till's marks file, for a SQL
// Server database that lacks the sale_posts table: what one till does is
// kept from itself only, as before the table. A claim reads, then writes.
class SalePostFile : public SalePostStore {
public:
    // prefix: the family's name in the file ("mssql:"); settle() marks the
    // sale synchronised through the connection.
    SalePostFile(SalePostMarks file, std::string prefix, MSSQLConnection& connection)
        : m_file(std::move(file)), m_prefix(std::move(prefix)), m_connection(connection) {}

    QCoro::Task<std::optional<Row>> find(long long sellId) override;
    QCoro::Task<void> start(long long sellId, std::string key) override;
    QCoro::Task<bool> claim(long long sellId, std::string newKey, bool anyway) override;
    QCoro::Task<void> release(long long sellId) override;
    QCoro::Task<void> noteTaken(long long sellId) override;
    QCoro::Task<void> drop(long long sellId) override;
    // The file cannot share the store's transaction: the sale is marked
    // first and its entry goes after, so an end between them leaves a
    // synchronised sale with its entry, which dropSynchronised() takes away.
    QCoro::Task<void> markSynchronised(long long sellId, long long onlineId) override;
    QCoro::Task<void> dropSynchronised(std::optional<long long> sellId) override;
    QCoro::Task<void> settle(long long sellId, std::string newKey) override;
    QCoro::Task<void> adopt(long long sellId, Row row) override;

private:
    void requireConnection() const;
    std::string entry(long long sellId) const { return m_prefix + std::to_string(sellId); }

    SalePostMarks m_file;
    std::string m_prefix;
    MSSQLConnection& m_connection;
};
