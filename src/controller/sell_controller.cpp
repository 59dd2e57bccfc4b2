/*
 * Stands between the screens and the two sale stores, adding the REST client where the back office
 * is concerned. An operation takes its store from store() and, when it has several steps, keeps
 * that one reference through all its awaits, so a setting changed halfway cannot split a sale over
 * two databases. Exceptions end here as a logged line or an error map plus an empty, false or none
 * result; reads and whole inserts let a damaged file through. A delete writes locally before it
 * calls the server, while a shipping update calls the server first.
 */
#include "controller/sell_controller.h"

#include "api/network_utils.h"
#include "controller/master_data.h"
#include "controller/sale_processing.h"
#include "controller/store_sync_marks.h"
#include "database/sql_error.h"
#include "database/stores.h"
#include "helpers/log.h"

namespace {
// Puts the lines in the JSON form that the store's line update takes, in the order of the record;
// a sale without lines gives an empty list.
std::vector<Json> linesOf(const SellModel& sell) {
    std::vector<Json> lines;
    for (const auto& line : sell.products)
        lines.push_back(line.toJson());
    return lines;
}

std::vector<Json> paymentsOf(const SellModel& sell) {
    std::vector<Json> payments;
    for (const auto& payment : sell.payments)
        payments.push_back(payment.toJson());
    return payments;
}
} // namespace

SellController::SellController() : m_mssql(MSSQLConnection::instance()) {}

// Chooses the text from the post marks, not from the sale itself, because a missing online id
// alone does not tell a sale that was never sent from one whose answer was lost.
QCoro::Task<const char*> SellController::notOnlineMessage(long long sellId, bool onSqlServer) {
    std::optional<SyncMarks::Row> row;
    try {
        // The invoice number can stay empty: the marks are looked up by the id within the store
        // family that the flag names, and the same id may exist in both families.
        const SaleRef sale{sellId, {}, onSqlServer};
        row = co_await StoreSyncMarks::shared().find(sale);
    } catch (const std::exception& e) {
        // Marks that cannot be read may hide a send, as the list shows them.
        Log::line(std::string("❌ Sale post marks unreadable: ") + e.what());
        co_return answerLostMessage;
    }
    if (row && row->state == SyncMarks::State::unknown)
        co_return answerLostMessage;
    if (row && row->state == SyncMarks::State::settled)
        co_return unreachableMessage;
    // Reached when the sale has no mark row, or when its row is in neither of the two states
    // above.
    co_return neverSyncedMessage;
}

SellStore& SellController::store() {
    return Stores::chosen<SellStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::vector<SellModel>> SellController::getSells(std::optional<long long> id,
                                                             std::optional<long long> isSuspend,
                                                             std::optional<long long> isSync) {
    try {
        const Rows rows = co_await store().getSells(id, isSuspend, isSync);
        co_return MasterData::fromRows(rows, &SellModel::fromJson);
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching sells: " + NetworkUtils::describe(e));
        // Rethrows only for a damaged file; after other errors it returns and the empty list below
        // is the answer.
        SqlError::passOnDamage(e); // a damaged file must not look like no sales
        co_return std::vector<SellModel>{};
    }
}

QCoro::Task<std::optional<std::string>> SellController::insertSell(SellModel sell) {
    const std::optional<StoredSell> stored = co_await insertCompleteSell(std::move(sell));
    if (!stored)
        co_return std::nullopt;
    co_return stored->invoiceNumber;
}

// Unlike getSells, this swallows the damaged file too, so none can mean either that no such sale
// exists or that the store could not be read.
QCoro::Task<std::optional<SellModel>> SellController::findSell(long long sellId) {
    std::vector<SellModel> found;
    try {
        found = co_await getSells(sellId);
    } catch (const std::exception&) {
        co_return std::nullopt; // getSells has said why
    }
    if (found.empty())
        co_return std::nullopt;
    co_return std::move(found.front());
}

// The sale is taken by value so that it lives in the coroutine's frame across the await, whatever
// the caller does with its own copy.
QCoro::Task<std::optional<StoredSell>> SellController::insertCompleteSell(SellModel sell) {
    try {
        std::optional<StoredSell> stored = co_await store().insertCompleteSell(std::move(sell));
        if (!stored)
            co_return std::nullopt;
        const std::string id = std::to_string(stored->sellId);
        Log::line("✅ Sell stored successfully with ID: " + id +
                  " and Invoice Number: " + stored->invoiceNumber);
        Log::line("✅ Sell stored successfully with ID: " + id);
        co_return stored;
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Sell: " + NetworkUtils::describe(e));
        SqlError::passOnDamage(e); // the cashier is told why the sale was not stored
        co_return std::nullopt;
    }
}

// A failed line is logged and the task ends normally, so a caller storing a sale piece by piece
// cannot tell from it that the line is missing.
QCoro::Task<void> SellController::insertProductSell(Json line) {
    try {
        co_await store().insertProductSell(std::move(line));
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Product Sell: " + NetworkUtils::describe(e));
    }
}

QCoro::Task<void> SellController::insertPayments(std::vector<Json> payments, long long sellId) {
    try {
        co_await store().insertPayments(std::move(payments), sellId);
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Payments: " + NetworkUtils::describe(e));
    }
}

// Runs in a fixed order on one store: sync status, header, lines, payments. Only a failure in the
// first two gives none; the line and payment steps catch their own errors, so the invoice number
// is still returned after them.
QCoro::Task<std::optional<Json>> SellController::updateSell(long long sellId, SellModel sell) {
    try {
        SellStore& chosen = store();
        // Comes before the rewrite, so that a run ending in between leaves a sale waiting to be
        // sent rather than changed content still marked as synchronised. If this step throws,
        // nothing has been rewritten.
        co_await chosen.updateSellSyncStatus(SellStore::updateWord, sellId);
        const Json updated = co_await chosen.updateSell(sellId, sell.toJson());
        // The store can report failure in its answer as well as by throwing. An answer without a
        // status counts as success.
        if (updated.value("status", std::string()) == "error") {
            Log::line("❌ Error updating Sell: " + updated.value("message", std::string()));
            co_return std::nullopt;
        }
        const std::string id = std::to_string(sellId);
        Log::line("✅ Sell updated successfully for ID: " + id);
        const Json lines = co_await updateProductSell(chosen, sellId, linesOf(sell));
        // An empty list leaves the stored payments as they are; it does not delete them.
        if (!sell.payments.empty())
            co_await updatePayments(chosen, paymentsOf(sell), sellId);
        Log::line("✅ Sell update completed for ID: " + id);
        // After a failed line update the result is an empty map, so this falls back to an empty
        // object and the caller still finds the key.
        Json previous = lines.value("existingVariation", Json::object());
        co_return Json{{"invoice_no", updated.value("invoice_no", Json())}, {"existingVariation", previous}};
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell: " + NetworkUtils::describe(e));
        co_return std::nullopt;
    }
}

// Passes on the inner task without awaiting it. That task works on a store held in this
// controller, so the controller must live until it finishes.
QCoro::Task<Json> SellController::updateProductSell(long long sellId, std::vector<Json> lines) {
    return updateProductSell(store(), sellId, std::move(lines));
}

// Takes the store from the caller instead of asking for it again, which keeps updateSell on the
// store it began with.
QCoro::Task<Json> SellController::updateProductSell(SellStore& store, long long sellId,
                                                    std::vector<Json> lines) {
    try {
        co_return co_await store.updateProductSell(sellId, std::move(lines));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Product Sell: " + NetworkUtils::describe(e));
        co_return Json::object();
    }
}

QCoro::Task<void> SellController::updatePayments(std::vector<Json> payments, long long sellId) {
    return updatePayments(store(), std::move(payments), sellId);
}

// A reported error and an exception both end in the log; the caller gets no sign of either.
QCoro::Task<void> SellController::updatePayments(SellStore& store, std::vector<Json> payments,
                                                 long long sellId) {
    try {
        const Json result = co_await store.updatePayments(sellId, std::move(payments));
        if (result.value("status", std::string()) == "error")
            Log::line("❌ Error updating Payments: " + result.value("message", std::string()));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Payments: " + NetworkUtils::describe(e));
    }
}

// The local delete is done first and is not undone when the online part fails, so an error status
// here does not mean that the sale is still on the till.
QCoro::Task<Json> SellController::deleteSell(long long sellId) {
    try {
        SellStore& chosen = store();
        // Compares addresses to learn which store was picked, since the post marks are kept apart
        // for each family and the id alone would not say where to look.
        const bool onSqlServer = &chosen == &m_mssql;
        const Json result = co_await chosen.softDeleteSell(sellId);
        const std::optional<long long> onlineId = co_await chosen.getOnlineSaleId(sellId);
        if (!onlineId) {
            const char* message = co_await notOnlineMessage(sellId, onSqlServer);
            co_return Json{{"status", "error"}, {"message", message}};
        }
        const Json resultApi = co_await m_service.deleteSell(*onlineId);
        // Anything but an explicit success, a missing status included, is reported as a failed
        // online delete, with both results attached for the caller.
        if (resultApi.value("status", std::string()) == "success")
            co_return Json{{"status", "success"},
                           {"message", "Sell soft deleted locally and deleted online"},
                           {"result", result},
                           {"resultApi", resultApi}};
        co_return Json{{"status", "error"},
                       {"message", "Failed to delete sell online, but soft deleted locally"},
                       {"result", result},
                       {"resultApi", resultApi}};
    } catch (const std::exception& e) {
        co_return Json{{"status", "error"}, {"message", "Error deleting sell: " + NetworkUtils::describe(e)}};
    }
}

QCoro::Task<bool>
SellController::updateSellShippingStatusController(bool skipServer, std::optional<long long> waiterId,
                                                   std::string onlineSaleId,
                                                   std::optional<std::string> shippingStatus) {
    try {
        if (!skipServer) {
            const bool online =
                co_await m_service.updateSellShippingStatus(waiterId, onlineSaleId, shippingStatus);
            // Stopping here keeps the local sale from showing a status that the server did not
            // accept; the same call can be repeated later.
            if (!online) {
                Log::line("\u26A0\uFE0F Online update failed, aborting local update.");
                co_return false;
            }
        }
        // The store's own answer is passed on, so false can come from here without an exception or
        // a log line.
        co_return co_await store().updateSellShippingStatus(waiterId, std::move(onlineSaleId),
                                                            std::move(shippingStatus));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell Shipping Status Controller: " + NetworkUtils::describe(e));
        co_return false;
    }
}

QCoro::Task<bool> SellController::updatePreparingStatus(long long sellLineId, std::string preparingStatus) {
    try {
        co_await store().updatePreparingStatus(sellLineId, std::move(preparingStatus));
        co_return true;
    } catch (const std::exception& e) {
        Log::line("❌ Error updating preparing_status: " + NetworkUtils::describe(e));
        co_return false;
    }
}

QCoro::Task<void> SellController::generatePayload(Json checkout) {
    return SaleProcessing::generatePayload(std::move(checkout));
}
