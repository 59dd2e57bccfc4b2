#pragma once

#include "database/database_helper.h"
#include "database/sell_store.h"
#include "helpers/json.h"
#include "model/sell_model.h"
#include "model/stored_sell.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// The sales of the local store: headers in sells, lines in product_sell,
// payments in payments. Maps given to it are the records' toJson maps.
// Every write commits with full sync: a printed sale must survive a power cut.
class SellSqlite : public SellStore {
public:
    // durability: how sale writes are committed (Full in the program; the
    // benchmark measures Normal too).
    explicit SellSqlite(Durability durability = Durability::Full);

    // Undeleted sales, highest id first, at most 200, filtered by the values
    // given; each with its line rows under "products" and its payment rows
    // under "payments". Empty on any error but a damaged file: that error is
    // thrown (SqlError::isDamaged) by every call of this store that would
    // otherwise answer empty, none or success.
    QCoro::Task<Rows> getSells(std::optional<long long> id = std::nullopt,
                               std::optional<long long> isSuspend = std::nullopt,
                               std::optional<long long> isSync = std::nullopt) override;

    // Stores a whole new sale as one transaction: takes the next invoice
    // number, writes the header (is_sync 0, status replaced by a non-blank
    // shipping status), every line with the new sell_id and every payment.
    // Gives the new sale id and invoice number, or none when nothing was
    // stored (the error is written to the console). Sales stored at the same
    // time never receive the same number. This is how a new sale is stored;
    // the single inserts below remain for their other callers.
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell) override;

    // The header alone, numbered in the same transaction:
    // {"sellId", "invoiceNumber"}. Throws on failure.
    QCoro::Task<Json> insertSell(Json sell);

    // The invoice number the next sale would receive: the newest sale's
    // prefix and number + 1 (at least 5 digits), else the configured first
    // number; throws only for a damaged file.
    QCoro::Task<std::string> getNextInvoiceNumber();
    QCoro::Task<std::optional<std::string>> getInvoiceNumber(long long sellId);

    // One line (the map carries "sell_id"). Throws on failure.
    QCoro::Task<void> insertProductSell(Json line) override;
    // The payments of a sale, in order. Throws on failure; none is stored then.
    QCoro::Task<void> insertPayments(std::vector<Json> payments, long long sellId) override;

    // Rewrites the header of an edited sale. {"status": "success",
    // "invoice_no", "sellId"}, or an error status map (also for an id that
    // no sale has).
    QCoro::Task<Json> updateSell(long long sellId, Json sell) override;

    // Reconciles the stored lines with the given ones, per variation and in
    // order: the n-th stored row of a variation takes the n-th given line of
    // it; extra given lines are inserted, extra stored rows deleted. All or
    // nothing. The success map's "existingVariation" maps each variation id
    // (as text) to the sum of its stored quantities before the edit.
    QCoro::Task<Json> updateProductSell(long long sellId, std::vector<Json> lines) override;

    // Replaces the sale's payments with the given ones (all or nothing).
    QCoro::Task<Json> updatePayments(long long sellId, std::vector<Json> payments) override;

    // With "update": is_sync 0 on the sale with id value. With an invoice
    // number: is_sync 1 and online_sale_id value on the sales with that number.
    // Errors other than a damaged file only reach the console.
    QCoro::Task<void> updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value) override;
    // is_sync 1 and online_sale_id on the sale with that id alone. Throws.
    QCoro::Task<void> markSellSynchronised(long long sellId, long long onlineSaleId) override;

    // Sets deleted_at; success also when no sale has the id.
    QCoro::Task<Json> softDeleteSell(long long sellId) override;

    QCoro::Task<std::optional<long long>> getOnlineSaleId(long long sellId) override;

    // Sets the status and/or the waiter of the sales whose online_sale_id is
    // the given server id; true when a row changed.
    QCoro::Task<bool> updateSellShippingStatus(std::optional<long long> waiterId, std::string onlineSaleId,
                                               std::optional<std::string> shippingStatus) override;

    // The local schema has no preparing_status column: nothing to write.
    QCoro::Task<void> updatePreparingStatus(long long, std::string) override { co_return; }

    static constexpr const char* updateWord = "update";

private:
    DatabaseHelper& m_dbHelper;
    Durability m_durability;
};
