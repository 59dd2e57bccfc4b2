/*
 * Keeps drawer openings in the chosen store and passes new ones on to the online service. The
 * local insert comes first and decides whether the online one is tried; the returned status map
 * tells how far the opening got.
 */
#include "controller/cash_drawer_controller.h"

#include "api/network_utils.h"
#include "controller/master_data.h"
#include "database/stores.h"
#include "helpers/log.h"

CashDrawerStore& CashDrawerController::store() {
    return Stores::chosen<CashDrawerStore>(m_sqlite, m_mssql);
}

QCoro::Task<std::vector<CashDrawerModel>> CashDrawerController::getCashDrawers() {
    const Rows rows = co_await store().getCashDrawers();
    co_return MasterData::fromRows(rows, &CashDrawerModel::fromJson);
}

QCoro::Task<Json> CashDrawerController::addCashDrawer(CashDrawerModel drawer) {
    const Json local = co_await store().addCashDrawer(drawer.openingDateString(), drawer.openingTimeString(),
                                                      drawer.reason, drawer.username);
    // A refused insert ends here with the store's own map, so the service gets no opening that the
    // store lacks.
    if (local.value("status", std::string()) != "success")
        co_return local;
    try {
        Json online = co_await m_service.insertCashDrawer(drawer);
        co_return Json{
            {"status", "success"}, {"message", "Local + Online Insert Success"}, {"online", online}};
    } catch (const std::exception& e) {
        // The local row stays when the post throws, hence "partial" and not an error.
        const std::string error = NetworkUtils::describe(e);
        Log::line("\u26A0\uFE0F Online sync failed: " + error);
        co_return Json{{"status", "partial"},
                       {"message", "Local insert successful, but online sync failed"},
                       {"error", error}};
    }
}
