#include "state/non_sync/non_sync_page_state.h"

#include "controller/sell_controller.h"
#include "database/mssql/mssql_connection.h"
#include "database/stores.h"
#include "helpers/log.h"
#include "model/read_rules.h"
#include "sale/order_edit_map.h"
#include "sale/order_print_payload.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <stdexcept>

namespace {

constexpr const char* loadFailed = "Failed to load orders. Please try again.";

} // namespace

NonSyncPageState::NonSyncPageState(OrderDetails showOrderDetails, QObject* parent)
    : QObject(parent), m_showOrderDetails(std::move(showOrderDetails)) {}

Json NonSyncPageState::syncPayload(const SellModel& sell) {
    // The sale map the prints use, with the lines as stored.
    Json products = Json::array();
    for (const ProductSellModel& line : sell.products)
        products.push_back(line.toJson());
    return OrderPrintPayload::wrap(sell, std::move(products));
}

bool NonSyncPageState::isSynced(const Json& answer) {
    return answer.is_object() && ReadRules::flag(answer, "success");
}

std::string NonSyncPageState::totalText(double total) {
    return "$" + JsonUtil::fixed2(total);
}

std::string NonSyncPageState::onlineIdText(const SellModel& sell) {
    return sell.onlineSaleId ? std::to_string(*sell.onlineSaleId) : "New Sell";
}

void NonSyncPageState::setLoading(bool loading) {
    m_isLoading = loading;
    emit changed();
}

QCoro::Task<void> NonSyncPageState::_fetchSells() {
    return fetch(this);
}

QCoro::Task<void> NonSyncPageState::fetch(QPointer<NonSyncPageState> self) {
    try {
        SellController controller;
        std::vector<SellModel> sells = co_await controller.getSells(std::nullopt, std::nullopt, 0);
        if (!self)
            co_return;
        self->m_sells = std::move(sells);
        self->m_isLoading = false;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching orders: ") + e.what());
        if (!self)
            co_return;
        self->m_isLoading = false;
        self->m_errorMessage = loadFailed;
    }
    emit self->changed();
}

QCoro::Task<void> NonSyncPageState::syncOrder(SellModel listed) {
    try {
        // The list may be stale: the sale flow's own post, another terminal
        // or a delete may have settled this sale since it was loaded.
        SellController controller;
        const std::vector<SellModel> current = co_await controller.getSells(listed.id, std::nullopt, 0);
        if (current.empty()) {
            Log::line("⏭️ Sale " + listed.invoiceNo +
                      " is no longer waiting to be synchronised; not sent.");
            co_return;
        }
        const SellModel& sell = current.front();
        const Json payload = syncPayload(sell);
        Log::line("📌 Sync Order Payload: " + payload.dump());
        SellService service;
        const Json answer = co_await service.createSellAPI(payload, sell.onlineSaleId);
        if (!isSynced(answer)) {
            Log::line("❌ Sell sync failed. Response: " + answer.dump());
            co_return;
        }
        Log::line("✅ Sell synced successfully! Response: " + answer.dump());
        const auto id = answer.find("id");
        if (id == answer.end() || !id->is_number_integer())
            throw std::runtime_error("the answer has no integer sale id");
        SellSqlite local;
        SellMSSQLStore server(MSSQLConnection::instance());
        SellStore& store = Stores::chosen<SellStore>(local, server);
        co_await store.updateSellSyncStatus(sell.invoiceNo, id->get<long long>());
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while syncing sell: ") + e.what());
    }
}

QCoro::Task<void> NonSyncPageState::syncOne(long long sellId) {
    std::vector<SellModel> chosen;
    for (const SellModel& sell : m_sells)
        if (sell.id == sellId)
            chosen.push_back(sell);
    return syncRun(this, std::move(chosen));
}

QCoro::Task<void> NonSyncPageState::_syncAllOrders() {
    return syncRun(this, m_sells);
}

QCoro::Task<void> NonSyncPageState::syncRun(QPointer<NonSyncPageState> self, std::vector<SellModel> sells) {
    // One run at a time, from its first post until its reload: a press
    // meanwhile would send the same sales again.
    if (self->m_isSyncing)
        co_return;
    self->m_isSyncing = true;
    self->setLoading(true);
    for (SellModel& sell : sells) {
        co_await syncOrder(std::move(sell));
        if (!self)
            co_return;
    }
    co_await fetch(self);
    if (self) {
        self->m_isSyncing = false;
        emit self->changed();
    }
}

QCoro::Task<void> NonSyncPageState::openEdit(long long sellId) {
    return openEditRun(this, sellId);
}

QCoro::Task<void> NonSyncPageState::openEditRun(QPointer<NonSyncPageState> self, long long sellId) {
    Log::line("openEdit called with orderId: " + std::to_string(sellId));
    self->m_isLoading = true;
    self->m_errorMessage.clear();
    emit self->changed();
    try {
        SellController controller;
        const std::vector<SellModel> found = co_await controller.getSells(sellId);
        if (found.empty()) {
            Log::line("No orders found for orderId: " + std::to_string(sellId));
            if (self) {
                self->m_isLoading = false;
                self->m_errorMessage = "No orders found.";
                emit self->changed();
            }
            co_return;
        }
        const Json map = OrderEditMap::build(found.front(), OrderEditMap::Variant::withPayments);
        ShellEvents::installed().replaceWith(Route{RouteNames::homeScreen, map, {}});
        if (self) {
            self->m_isLoading = false;
            emit self->changed();
        }
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching orders: " + JsonUtil::exceptionText(e));
        if (self) {
            self->m_isLoading = false;
            self->m_errorMessage = loadFailed;
            emit self->changed();
        }
    }
}

void NonSyncPageState::_showOrderDetails(long long sellId) const {
    if (m_showOrderDetails)
        m_showOrderDetails(sellId);
}
