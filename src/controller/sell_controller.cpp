#include "controller/sell_controller.h"

#include "api/network_utils.h"
#include "controller/master_data.h"
#include "controller/sale_processing.h"
#include "database/sql_error.h"
#include "database/stores.h"
#include "helpers/log.h"

namespace {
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

QCoro::Task<std::vector<SellModel>> SellController::getSells(std::optional<long long> id,
                                                             std::optional<long long> isSuspend,
                                                             std::optional<long long> isSync) {
    try {
        if (Stores::useSqlServer()) {
            // "" is the store's answer for no sales and for no connection alike.
            const std::string text = co_await m_mssql.getSells(id, isSuspend, isSync);
            co_return MasterData::fromText(text, &SellModel::fromJson);
        }
        const Rows rows = co_await m_sqlite.getSells(id, isSuspend, isSync);
        co_return MasterData::fromRows(rows, &SellModel::fromJson);
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching sells: " + NetworkUtils::describe(e));
        SqlError::passOnDamage(e); // a damaged file must not look like no sales
        co_return std::vector<SellModel>{};
    }
}

QCoro::Task<std::optional<std::string>> SellController::insertSell(SellModel sell) {
    try {
        std::optional<StoredSell> stored;
        if (Stores::useSqlServer())
            stored = co_await m_mssql.insertCompleteSell(std::move(sell));
        else
            stored = co_await m_sqlite.insertCompleteSell(std::move(sell));
        if (!stored)
            co_return std::nullopt;
        const std::string id = std::to_string(stored->sellId);
        Log::line("✅ Sell stored successfully with ID: " + id +
                  " and Invoice Number: " + stored->invoiceNumber);
        Log::line("✅ Sell stored successfully with ID: " + id);
        co_return stored->invoiceNumber;
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Sell: " + NetworkUtils::describe(e));
        SqlError::passOnDamage(e); // the cashier is told why the sale was not stored
        co_return std::nullopt;
    }
}

QCoro::Task<void> SellController::insertProductSell(Json line) {
    try {
        if (Stores::useSqlServer())
            co_await m_mssql.insertProductSell(std::move(line));
        else
            co_await m_sqlite.insertProductSell(std::move(line));
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Product Sell: " + NetworkUtils::describe(e));
    }
}

QCoro::Task<void> SellController::insertPayments(std::vector<Json> payments, long long sellId) {
    try {
        if (Stores::useSqlServer())
            co_await m_mssql.insertPayments(std::move(payments), sellId);
        else
            co_await m_sqlite.insertPayments(std::move(payments), sellId);
    } catch (const std::exception& e) {
        Log::line("❌ Error inserting Payments: " + NetworkUtils::describe(e));
    }
}

QCoro::Task<std::optional<Json>> SellController::updateSell(long long sellId, SellModel sell) {
    try {
        const bool sqlServer = Stores::useSqlServer();
        Json updated;
        if (sqlServer) {
            co_await m_mssql.updateSellSyncStatus(SellMSSQL::updateWord, sellId);
            updated = co_await m_mssql.updateSell(sellId, sell.toJson());
        } else {
            co_await m_sqlite.updateSellSyncStatus(SellSqlite::updateWord, sellId);
            updated = co_await m_sqlite.updateSell(sellId, sell.toJson());
        }
        if (updated.value("status", std::string()) == "error") {
            Log::line("❌ Error updating Sell: " + updated.value("message", std::string()));
            co_return std::nullopt;
        }
        const std::string id = std::to_string(sellId);
        Log::line("✅ Sell updated successfully for ID: " + id);
        const Json lines = co_await updateProductSell(sqlServer, sellId, linesOf(sell));
        if (!sell.payments.empty())
            co_await updatePayments(sqlServer, paymentsOf(sell), sellId);
        Log::line("✅ Sell update completed for ID: " + id);
        Json previous = lines.value("existingVariation", Json::object());
        co_return Json{{"invoice_no", updated.value("invoice_no", Json())}, {"existingVariation", previous}};
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell: " + NetworkUtils::describe(e));
        co_return std::nullopt;
    }
}

QCoro::Task<Json> SellController::updateProductSell(long long sellId, std::vector<Json> lines) {
    return updateProductSell(Stores::useSqlServer(), sellId, std::move(lines));
}

QCoro::Task<Json> SellController::updateProductSell(bool sqlServer, long long sellId,
                                                    std::vector<Json> lines) {
    try {
        if (sqlServer)
            co_return co_await m_mssql.updateProductSell(sellId, std::move(lines));
        co_return co_await m_sqlite.updateProductSell(sellId, std::move(lines));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Product Sell: " + NetworkUtils::describe(e));
        co_return Json::object();
    }
}

QCoro::Task<void> SellController::updatePayments(std::vector<Json> payments, long long sellId) {
    return updatePayments(Stores::useSqlServer(), std::move(payments), sellId);
}

QCoro::Task<void> SellController::updatePayments(bool sqlServer, std::vector<Json> payments,
                                                 long long sellId) {
    try {
        Json result;
        if (sqlServer)
            result = co_await m_mssql.updatePayments(sellId, std::move(payments));
        else
            result = co_await m_sqlite.updatePayments(sellId, std::move(payments));
        if (result.value("status", std::string()) == "error")
            Log::line("❌ Error updating Payments: " + result.value("message", std::string()));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Payments: " + NetworkUtils::describe(e));
    }
}

QCoro::Task<Json> SellController::deleteSell(long long sellId) {
    try {
        Json result;
        std::optional<long long> onlineId;
        if (Stores::useSqlServer()) {
            result = co_await m_mssql.softDeleteSell(sellId);
            onlineId = co_await m_mssql.getOnlineSaleId(sellId);
        } else {
            result = co_await m_sqlite.softDeleteSell(sellId);
            onlineId = co_await m_sqlite.getOnlineSaleId(sellId);
        }
        if (!onlineId)
            co_return Json{{"status", "error"}, {"message", neverSyncedMessage}};
        const Json resultApi = co_await m_service.deleteSell(*onlineId);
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
            if (!online) {
                Log::line("\u26A0\uFE0F Online update failed, aborting local update.");
                co_return false;
            }
        }
        if (Stores::useSqlServer())
            co_return co_await m_mssql.updateSellShippingStatus(waiterId, std::move(onlineSaleId),
                                                                std::move(shippingStatus));
        co_return co_await m_sqlite.updateSellShippingStatus(waiterId, std::move(onlineSaleId),
                                                             std::move(shippingStatus));
    } catch (const std::exception& e) {
        Log::line("❌ Error updating Sell Shipping Status Controller: " + NetworkUtils::describe(e));
        co_return false;
    }
}

QCoro::Task<bool> SellController::updatePreparingStatus(long long sellLineId, std::string preparingStatus) {
    try {
        // The local schema has no preparing_status column.
        if (Stores::useSqlServer())
            co_await m_mssql.updatePreparingStatus(sellLineId, std::move(preparingStatus));
        co_return true;
    } catch (const std::exception& e) {
        Log::line("❌ Error updating preparing_status: " + NetworkUtils::describe(e));
        co_return false;
    }
}

QCoro::Task<void> SellController::generatePayload(Json checkout) {
    return SaleProcessing::generatePayload(std::move(checkout));
}
