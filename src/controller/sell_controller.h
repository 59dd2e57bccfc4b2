#pragma once

#include "api/sell_service.h"
#include "controller/sale_records.h"
#include "database/mssql/sell_mssql_store.h"
#include "database/sell_store.h"
#include "database/sqlite/sell_sqlite.h"
#include "helpers/json.h"
#include "model/sell_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// How screens read and write sales. Every operation picks the store afresh
// from the store setting; the operations that concern the back office also
// call the sale REST client. Nothing here throws to the screens.
class SellController : public SaleRecords {
public:
    SellController();

    // At most 200 undeleted sales, newest first, filtered by what is given;
    // an empty list on any error but a damaged local file, which is thrown.
    QCoro::Task<std::vector<SellModel>> getSells(std::optional<long long> id = std::nullopt,
                                                 std::optional<long long> isSuspend = std::nullopt,
                                                 std::optional<long long> isSync = std::nullopt);

    // Stores a new sale whole (header, lines, payments in one transaction)
    // and gives its invoice number; none when nothing was stored (a damaged
    // local file is thrown, so the cashier learns why).
    QCoro::Task<std::optional<std::string>> insertSell(SellModel sell);
    // The same with the new sale's id.
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) override;
    // getSells by id, its first sale.
    QCoro::Task<std::optional<SellModel>> findSell(long long sellId) override;

    // A finished checkout becomes a stored, printed and posted sale, then a
    // fresh sales screen (CheckoutRun on the standard ports). Callers do not
    // await it; the run owns everything it needs, so no controller has to
    // outlive the call.
    static QCoro::Task<void> generatePayload(Json checkout);

    // The single writes, for the callers that store a sale piece by piece.
    // Errors only reach the console.
    QCoro::Task<void> insertProductSell(Json line);
    QCoro::Task<void> insertPayments(std::vector<Json> payments, long long sellId);

    // Marks the sale unsynchronised, rewrites it, reconciles its lines and,
    // when the record has payments, replaces them. {"invoice_no",
    // "existingVariation"} or none.
    QCoro::Task<std::optional<Json>> updateSell(long long sellId, SellModel sell) override;
    // The store's line-update result; an empty map on error.
    QCoro::Task<Json> updateProductSell(long long sellId, std::vector<Json> lines);
    QCoro::Task<void> updatePayments(std::vector<Json> payments, long long sellId);

    // Soft-deletes locally, then deletes on the server when the sale reached
    // it: {"status", "message", "result", "resultApi"}.
    QCoro::Task<Json> deleteSell(long long sellId);

    // Server first (unless skipped), then the local sale whose online id
    // matches; false on any failure.
    QCoro::Task<bool> updateSellShippingStatusController(bool skipServer, std::optional<long long> waiterId,
                                                         std::string onlineSaleId,
                                                         std::optional<std::string> shippingStatus);

    // The kitchen state of a line: written by the SQL Server store only (the
    // local schema has no such column); true unless an error arrives.
    QCoro::Task<bool> updatePreparingStatus(long long sellLineId, std::string preparingStatus);

    static constexpr const char* neverSyncedMessage = "Error deleting sell: this sale was never synchronised "
                                                      "with the server; it was deleted on this terminal only";
    // A sale sent whose answer was lost: the back office may hold it.
    static constexpr const char* answerLostMessage =
        "Error deleting sell: the back office may hold this sale (its answer was lost); it was deleted on "
        "this terminal only: void it on the back office too";
    // A sale marked as on the back office without its id.
    static constexpr const char* unreachableMessage = "Error deleting sell: its copy on the back office "
                                                      "cannot be reached without its id; it was deleted on "
                                                      "this terminal only";

private:
    // What a delete says of a sale without an online id, by its post marks:
    // sent with its answer lost, on the back office without its id, or
    // never synchronised. `onSqlServer`: the family that holds the sale.
    static QCoro::Task<const char*> notOnlineMessage(long long sellId, bool onSqlServer);
    // The store that selectedServer names now.
    SellStore& store();

    // The store is chosen once per operation and handed down, so the steps
    // of one operation never go to different stores.
    QCoro::Task<Json> updateProductSell(SellStore& store, long long sellId, std::vector<Json> lines);
    QCoro::Task<void> updatePayments(SellStore& store, std::vector<Json> payments, long long sellId);

    SellMSSQLStore m_mssql;
    SellService m_service;
    SellSqlite m_sqlite;
};
