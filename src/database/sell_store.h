#pragma once

#include "database/sqlite_connection.h" // Rows
#include "helpers/json.h"
#include "model/sell_model.h"
#include "model/stored_sell.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// What the sale controller and the sale processing ask of a sale store.
// SellSqlite answers in this shape itself; SellMSSQLStore turns SellMSSQL's
// JSON text into rows. Where the two stores differ (a local write throws
// where SQL Server only writes a console line; SQL Server's shipping-status
// change counts as done once its statement ran), the member says so.
class SellStore {
public:
    virtual ~SellStore() = default;

    // Undeleted sales, highest id first, at most 200, each with its lines
    // under "products" and its payments under "payments".
    virtual QCoro::Task<Rows> getSells(std::optional<long long> id, std::optional<long long> isSuspend,
                                       std::optional<long long> isSync) = 0;
    // A whole new sale in one transaction; none when nothing was stored.
    virtual QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) = 0;
    virtual QCoro::Task<void> insertProductSell(Json line) = 0;
    virtual QCoro::Task<void> insertPayments(std::vector<Json> payments, long long sellId) = 0;
    // Status maps.
    virtual QCoro::Task<Json> updateSell(long long sellId, Json sell) = 0;
    virtual QCoro::Task<Json> updateProductSell(long long sellId, std::vector<Json> lines) = 0;
    virtual QCoro::Task<Json> updatePayments(long long sellId, std::vector<Json> payments) = 0;
    // With updateWord: unsynchronised; with an invoice number: synchronised
    // under the online id `value`.
    virtual QCoro::Task<void> updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) = 0;
    // Synchronised under the online id: the one sale with this id, whatever
    // other sales share its invoice number. Throws when it cannot be written.
    virtual QCoro::Task<void> markSellSynchronised(long long sellId, long long onlineSaleId) = 0;
    virtual QCoro::Task<Json> softDeleteSell(long long sellId) = 0;
    virtual QCoro::Task<std::optional<long long>> getOnlineSaleId(long long sellId) = 0;
    virtual QCoro::Task<bool> updateSellShippingStatus(std::optional<long long> waiterId,
                                                       std::string onlineSaleId,
                                                       std::optional<std::string> shippingStatus) = 0;
    // The kitchen state of a line; the local schema has no column for it.
    virtual QCoro::Task<void> updatePreparingStatus(long long sellLineId, std::string preparingStatus) = 0;

    static constexpr const char* updateWord = "update";
};
