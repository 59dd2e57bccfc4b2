/*
 * Lets code written against SellStore work with the SQL Server sales. Each call goes to one
 * SellMSSQL held inside, which does the database work over the connection given at construction;
 * the adapter keeps no other state.
 */
#pragma once

#include "database/mssql/sell_mssql.h"
#include "database/sell_store.h"

// SellMSSQL as a sale store: its JSON-text list becomes rows; every other
// operation is SellMSSQL's own.
class SellMSSQLStore : public SellStore {
public:
    // Passing the connection alone leaves the invoice lock at its default, Held, so new sales are
    // numbered under the lock.
    explicit SellMSSQLStore(MSSQLConnection& connection) : m_store(connection) {}

    QCoro::Task<Rows> getSells(std::optional<long long> id, std::optional<long long> isSuspend,
                               std::optional<long long> isSync) override;
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) override;
    QCoro::Task<void> insertProductSell(Json line) override;
    QCoro::Task<void> insertPayments(std::vector<Json> payments, long long sellId) override;
    QCoro::Task<Json> updateSell(long long sellId, Json sell) override;
    QCoro::Task<Json> updateProductSell(long long sellId, std::vector<Json> lines) override;
    QCoro::Task<Json> updatePayments(long long sellId, std::vector<Json> payments) override;
    QCoro::Task<void> updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) override;
    QCoro::Task<void> markSellSynchronised(long long sellId, long long onlineSaleId) override;
    QCoro::Task<Json> softDeleteSell(long long sellId) override;
    QCoro::Task<std::optional<long long>> getOnlineSaleId(long long sellId) override;
    QCoro::Task<bool> updateSellShippingStatus(std::optional<long long> waiterId, std::string onlineSaleId,
                                               std::optional<std::string> shippingStatus) override;
    QCoro::Task<void> updatePreparingStatus(long long sellLineId, std::string preparingStatus) override;

private:
    // Held by value, but it keeps a reference to the connection, which must therefore outlive this
    // object. Unfinished tasks run on this member, so the adapter must outlive them too.
    SellMSSQL m_store;
};
