#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/sell_model.h"
#include "model/stored_sell.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// The sales of the SQL Server store: headers in sells, lines in product_sell
// (with the kitchen's preparing_status), payments in payments. Maps given to
// it are the records' toJson maps. Nothing here throws (getInvoiceNumber and
// markSellSynchronised excepted); without a connection every operation answers at once as the
// not-connected result of its kind.
//
// Several terminals write the same tables. Whatever must not be seen half
// done (a new sale, a line reconciliation, a payment update) runs as one
// transaction on the connection's worker; a new sale's invoice number is taken
// under an application lock held until the sale is committed, so no two
// terminals ever get the same number.
class SellMSSQL {
public:
    // Only the tests turn the invoice lock off, to show what it prevents.
    enum class InvoiceLock { Held, SkippedForTests };

    explicit SellMSSQL(MSSQLConnection& connection, InvoiceLock lock = InvoiceLock::Held)
        : m_connection(connection), m_lock(lock) {}

    // Undeleted sales, highest id first, at most 200, filtered by the values
    // given, each with its line rows under "products" and its payment rows
    // under "payments", as JSON text. "[]" when none or on an error; "" when
    // not connected.
    QCoro::Task<std::string> getSells(std::optional<long long> id = std::nullopt,
                                      std::optional<long long> isSuspend = std::nullopt,
                                      std::optional<long long> isSync = std::nullopt);

    // "W" and the newest sale's trailing number + 1 (at least 5 digits);
    // "W00001" when there is none to follow or on an error.
    QCoro::Task<std::string> getNextInvoiceNumber();

    // Stores a whole new sale as one transaction: the next invoice number
    // (under the lock), the header (is_sync 0, status replaced by a non-blank
    // shipping status, created_at now, local time), every line with the new
    // sell_id and every payment. The new id and number, or none when nothing
    // was stored. This is how a new sale is stored.
    QCoro::Task<std::optional<StoredSell>> insertCompleteSell(SellModel sell);

    // The header alone, numbered the same way: {"sellId", "invoiceNumber"} or none.
    QCoro::Task<std::optional<Json>> insertSell(Json sell);
    // One line (the map carries "sell_id"); errors reach the console only.
    QCoro::Task<void> insertProductSell(Json line);
    // The payments of a sale, all or none; errors reach the console only.
    QCoro::Task<void> insertPayments(std::vector<Json> payments, long long sellId);

    // Rewrites the header of an edited sale (not invoice_no, created_at,
    // updated_at): {"status": "success", "invoice_no", "sellId"}, or an error
    // status map, also for an id that no sale has.
    QCoro::Task<Json> updateSell(long long sellId, Json sell);
    // The sale's invoice number, or none. Query errors are thrown.
    QCoro::Task<std::optional<std::string>> getInvoiceNumber(long long sellId);

    // Reconciles the stored lines with the given ones as the local store
    // does (per variation, in order; all or nothing). The success map's
    // "existingVariation" maps each variation id (as text) to the sum of its
    // stored quantities before the edit.
    QCoro::Task<Json> updateProductSell(long long sellId, std::vector<Json> lines);

    // Makes the sale's stored payments the given ones (all or nothing).
    QCoro::Task<Json> updatePayments(long long sellId, std::vector<Json> payments);

    // With "update": is_sync 0 on the sale with id value. With an invoice
    // number: is_sync 1 and online_sale_id value on the sales with that number.
    QCoro::Task<void> updateSellSyncStatus(std::string invoiceNoOrUpdate, long long value);
    // is_sync 1 and online_sale_id on the sale with that id alone. Throws,
    // also when not connected.
    QCoro::Task<void> markSellSynchronised(long long sellId, long long onlineSaleId);

    QCoro::Task<std::optional<long long>> getOnlineSaleId(long long sellId);

    // deleted_at from the database's clock; success also when no sale has the id.
    QCoro::Task<Json> softDeleteSell(long long sellId);

    // Sets the status and/or the waiter of the sales whose online_sale_id is
    // the number in onlineSaleId; true once the statement ran. False with
    // neither value, with an id that is not a number (no statement is run),
    // without a connection and on an error.
    QCoro::Task<bool> updateSellShippingStatus(std::optional<long long> waiterId, std::string onlineSaleId,
                                               std::optional<std::string> status);

    // The kitchen state of a line; errors reach the console only.
    QCoro::Task<void> updatePreparingStatus(long long sellLineId, std::string preparingStatus);

    // Each single quote doubled: the body of a T-SQL text literal. The store
    // itself binds every value and never needs it.
    static std::string escapeString(const std::string& text);

    static constexpr const char* updateWord = "update";

private:
    MSSQLConnection& m_connection;
    InvoiceLock m_lock;
};
