/*
 * Passes sale operations on to the wrapped SellMSSQL. Only getSells is a coroutine here, since it
 * must wait for the JSON text before turning it into rows. The others return the inner task
 * itself, so the caller awaits that one directly and gets its result or exception unchanged.
 */
#include "database/mssql/sell_mssql_store.h"

#include "database/mssql/mssql_values.h"

QCoro::Task<Rows> SellMSSQLStore::getSells(std::optional<long long> id, std::optional<long long> isSuspend,
                                           std::optional<long long> isSync) {
    // "" is the store's answer for no sales and for no connection alike.
    const std::string text = co_await m_store.getSells(id, isSuspend, isSync);
    // The conversion needs the finished text, so it can't be a plain forward like the methods
    // below.
    co_return MSSQLValues::answerRows(text);
}

QCoro::Task<std::optional<StoredSell>> SellMSSQLStore::insertCompleteSell(SellModel sell) {
    // The sale is taken by value and moved on, so the inner task doesn't depend on an object of
    // the caller's.
    return m_store.insertCompleteSell(std::move(sell));
}

QCoro::Task<void> SellMSSQLStore::insertProductSell(Json line) {
    return m_store.insertProductSell(std::move(line));
}

QCoro::Task<void> SellMSSQLStore::insertPayments(std::vector<Json> payments, long long sellId) {
    return m_store.insertPayments(std::move(payments), sellId);
}

QCoro::Task<Json> SellMSSQLStore::updateSell(long long sellId, Json sell) {
    return m_store.updateSell(sellId, std::move(sell));
}

QCoro::Task<Json> SellMSSQLStore::updateProductSell(long long sellId, std::vector<Json> lines) {
    return m_store.updateProductSell(sellId, std::move(lines));
}

QCoro::Task<Json> SellMSSQLStore::updatePayments(long long sellId, std::vector<Json> payments) {
    return m_store.updatePayments(sellId, std::move(payments));
}

// The text decides what value means: ("update", 7) clears is_sync on the sale with id 7, while
// ("W00012", 7) sets is_sync and stores 7 as online_sale_id.
QCoro::Task<void> SellMSSQLStore::updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) {
    return m_store.updateSellSyncStatus(std::move(invoiceNoOrUpdate), value);
}

// A failure is thrown to whoever awaits the task, so callers must be ready to catch it.
QCoro::Task<void> SellMSSQLStore::markSellSynchronised(long long sellId, long long onlineSaleId) {
    return m_store.markSellSynchronised(sellId, onlineSaleId);
}

QCoro::Task<Json> SellMSSQLStore::softDeleteSell(long long sellId) {
    return m_store.softDeleteSell(sellId);
}

QCoro::Task<std::optional<long long>> SellMSSQLStore::getOnlineSaleId(long long sellId) {
    return m_store.getOnlineSaleId(sellId);
}

QCoro::Task<bool> SellMSSQLStore::updateSellShippingStatus(std::optional<long long> waiterId,
                                                           std::string onlineSaleId,
                                                           std::optional<std::string> shippingStatus) {
    return m_store.updateSellShippingStatus(waiterId, std::move(onlineSaleId), std::move(shippingStatus));
}

QCoro::Task<void> SellMSSQLStore::updatePreparingStatus(long long sellLineId, std::string preparingStatus) {
    return m_store.updatePreparingStatus(sellLineId, std::move(preparingStatus));
}
