#pragma once

#include "database/mssql/mssql_connection.h"
#include "database/sale_post_marks.h"
#include "database/sale_post_store.h"

// The sale posts of one store family in this till's marks file, for a SQL
// Server database that lacks the sale_posts table: what one till does is
// kept from itself only, as before the table. A claim reads, then writes.
// Each entry carries its sale's stamp, as the table's rows do, so an entry
// an earlier sale of the id left is none of a new sale's.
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
    QCoro::Task<bool> adopt(long long sellId, Row row) override;

    // An entry the file keeps for a sale the store does not hold: its name
    // and its mark.
    using Entry = std::pair<std::string, SalePostMarks::Mark>;
    // The file's entries of this family at its first use: those of sales
    // the store does not hold go (and are given back), the others take
    // their sale's stamp. Throws SalePostMarks::Damaged for a damaged file.
    QCoro::Task<std::vector<Entry>> keepOwnEntries();
    // Every sale waiting to be sent, as the file names it, with its stamp.
    QCoro::Task<std::vector<Entry>> waitingSales();

private:
    void requireConnection() const;
    // The sale's stamp; none when the store does not hold it.
    QCoro::Task<std::optional<std::string>> stampOf(long long sellId);
    // The sale's entry unless an earlier sale of its id left it.
    QCoro::Task<std::optional<SalePostMarks::Mark>> ownMark(long long sellId);
    std::string entry(long long sellId) const { return m_prefix + std::to_string(sellId); }

    SalePostMarks m_file;
    std::string m_prefix;
    MSSQLConnection& m_connection;
};
