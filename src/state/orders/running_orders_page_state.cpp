/*
 * Loads the held sales and three sets of names, turns them into the texts of the cards, and sends
 * a card's shipping change or deletion. Each load is a static coroutine that carries a QPointer
 * instead of using this, since the page may be destroyed while a reply is pending; the pointer is
 * tested after the wait, before members are touched. The loads run independently, so names can
 * arrive before or after the sales, and the text methods fall back to bare ids until a name is
 * known. A successful shipping change reads the sales again, and so does reloadAfterDelete.
 */
#include "state/orders/running_orders_page_state.h"

#include "controller/sell_controller.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/waiter_controller.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "shell/shell_events.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

RunningOrdersPageState::RunningOrdersPageState(PaymentOpener opener, QObject* parent, TicketPrinter* printer)
    : OrderListState(OrderEditMap::Variant::runningOrders, std::move(opener), parent, printer) {}

// QCoro tasks start at the call and run on when the returned Task is dropped, so the four loads
// overlap and may end in any order.
void RunningOrdersPageState::open() {
    _fetchSells();
    _fetchServiceNames();
    _fetchWaiterNames();
    _fetchTableNames();
}

QCoro::Task<void> RunningOrdersPageState::_fetchSells() {
    return fetchSells(QPointer<RunningOrdersPageState>(this));
}

QCoro::Task<void> RunningOrdersPageState::fetchSells(QPointer<RunningOrdersPageState> self) {
    try {
        SellController controller;
        std::vector<SellModel> sells = co_await controller.getSells(std::nullopt, 1);
        // The page can be gone after the wait. Its members are then gone too, so the reply is
        // dropped without a signal.
        if (!self)
            co_return;
        // The list and the loading flag are both set before the signals, so a directly connected
        // slot reads the new state.
        self->m_sells = std::move(sells);
        self->m_loading = false;
        emit self->sellsChanged();
        emit self->changed();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching running orders: " + JsonUtil::exceptionText(e));
        // A failure leaves m_sells as it was; the flag is cleared so that the page does not stay
        // in its loading state.
        if (self) {
            self->m_loading = false;
            self->setError(failedToLoad);
        }
    }
}

void RunningOrdersPageState::reloadAfterDelete() {
    _fetchSells();
}

QCoro::Task<void> RunningOrdersPageState::_fetchServiceNames() {
    return fetchServices(QPointer<RunningOrdersPageState>(this));
}

QCoro::Task<void> RunningOrdersPageState::fetchServices(QPointer<RunningOrdersPageState> self) {
    try {
        TypeOfServiceController controller;
        const auto services = co_await controller.getTypesOfService();
        if (!self)
            co_return;
        // The map is cleared only once a reply is in hand, so a failed read keeps the names loaded
        // earlier.
        self->m_services.clear();
        // A service without an id cannot be a key and is left out. When an id comes twice, the
        // later name stays.
        for (const TypeOfService& service : services)
            if (service.id)
                self->m_services[*service.id] = service.name;
        emit self->namesChanged();
    } catch (const std::exception& e) {
        Log::line("Error fetching service names: " + JsonUtil::exceptionText(e));
    }
    // Reached after a caught failure as well, so a failed load still counts as ended. The count
    // rises after namesChanged, so a directly connected slot still reads the old number. It is not
    // reset when a load runs again.
    if (self)
        ++self->m_namesRead;
}

QCoro::Task<void> RunningOrdersPageState::_fetchWaiterNames() {
    return fetchWaiters(QPointer<RunningOrdersPageState>(this));
}

QCoro::Task<void> RunningOrdersPageState::fetchWaiters(QPointer<RunningOrdersPageState> self) {
    try {
        WaiterController controller;
        const auto waiters = co_await controller.getWaiters();
        if (!self)
            co_return;
        self->m_waiters.clear();
        for (const WaiterModel& waiter : waiters) {
            // A vector keeps the order of the reply, which a map would sort away, so duplicates
            // are searched for by hand. Ids 7, 3, 7 give two entries, 7 then 3, with 7 carrying
            // the last name read.
            auto same = [&](const auto& entry) { return entry.first == waiter.id; };
            auto it = std::find_if(self->m_waiters.begin(), self->m_waiters.end(), same);
            if (it != self->m_waiters.end())
                it->second = waiter.firstName;
            else
                self->m_waiters.emplace_back(waiter.id, waiter.firstName);
        }
        emit self->namesChanged();
    } catch (const std::exception& e) {
        Log::line("Error fetching waiter names: " + JsonUtil::exceptionText(e));
    }
    if (self)
        ++self->m_namesRead;
}

QCoro::Task<void> RunningOrdersPageState::_fetchTableNames() {
    return fetchTables(QPointer<RunningOrdersPageState>(this));
}

QCoro::Task<void> RunningOrdersPageState::fetchTables(QPointer<RunningOrdersPageState> self) {
    try {
        TableController controller;
        const auto tables = co_await controller.getTables();
        if (!self)
            co_return;
        self->m_tables.clear();
        for (const TableModel& table : tables)
            self->m_tables[table.id] = table.name;
        emit self->namesChanged();
    } catch (const std::exception& e) {
        Log::line("Error fetching table names: " + JsonUtil::exceptionText(e));
    }
    if (self)
        ++self->m_namesRead;
}

std::optional<std::string> RunningOrdersPageState::waiterName(long long id) const {
    for (const auto& [waiterId, name] : m_waiters)
        if (waiterId == id)
            return name;
    return std::nullopt;
}

std::string RunningOrdersPageState::serviceLine(const SellModel& sell) const {
    const auto it = m_services.find(sell.typesOfServiceId);
    if (it != m_services.end())
        return "Services: " + it->second;
    // Until the services are loaded, or for an id they lack, the number itself is shown: id 9
    // gives "Services: Service ID: 9".
    return "Services: Service ID: " + std::to_string(sell.typesOfServiceId);
}

std::vector<std::string> RunningOrdersPageState::detailLines(const SellModel& sell) const {
    // The ids are compared directly and not looked up in m_services, so the choice of lines does
    // not wait for the service names. An unknown table 12 reads "Table: Table 12".
    if (sell.typesOfServiceId == 3) {
        const auto table = m_tables.find(sell.resTableId);
        const auto waiter = waiterName(sell.resWaiterId);
        return {"Table: " +
                    (table != m_tables.end() ? table->second : "Table " + std::to_string(sell.resTableId)),
                "Waiter: " + (waiter ? *waiter : "Waiter " + std::to_string(sell.resWaiterId))};
    }
    if (sell.typesOfServiceId == 1)
        return {"Delivery: " + sell.status};
    return {};
}

std::string RunningOrdersPageState::calculateTimeDifference(const std::string& createdAt) {
    const std::optional<DateTime> created = DateTime::parse(createdAt);
    if (!created) {
        Log::line("❌ Error parsing date: unreadable date-time text \"" + createdAt + "\"");
        return "00:00:00";
    }
    const std::int64_t micros =
        Clock::localNow().toLocal().microsSinceEpoch() - created->toLocal().microsSinceEpoch();
    // A sale time ahead of this machine's clock would give a negative span; it counts as 0. A
    // difference of 3725 seconds becomes 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as
    // "01:02:05".
    const std::int64_t seconds = std::max<std::int64_t>(0, micros / 1000000);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

// Works on the text made by calculateTimeDifference and ignores its seconds: "00:09:59" is 9
// minutes and green, "00:10:00" is orange, "00:15:00" is red. Text that cannot be scanned leaves
// both numbers at 0, hence green.
RunningOrdersPageState::BadgeColour RunningOrdersPageState::badgeColour(const std::string& shown) {
    long long hours = 0;
    long long minutes = 0;
    std::sscanf(shown.c_str(), "%lld:%lld", &hours, &minutes);
    const long long total = hours * 60 + minutes;
    if (total < 10)
        return BadgeColour::green;
    if (total < 15)
        return BadgeColour::orange;
    return BadgeColour::red;
}

// The entries must stay lower case, because preselectedStatus lowers a sale's status before
// searching for it here.
const std::vector<std::string>& RunningOrdersPageState::shippingStatuses() {
    static const std::vector<std::string> statuses{"ordered", "packed", "shipped", "delivered", "cancelled"};
    return statuses;
}

std::optional<std::string> RunningOrdersPageState::preselectedStatus(const SellModel& sell) {
    std::string lower = sell.status;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto& statuses = shippingStatuses();
    if (std::find(statuses.begin(), statuses.end(), lower) != statuses.end())
        return lower;
    return std::nullopt;
}

// Offers the sale's waiter only if that id is among the loaded waiters, so the result always has
// an entry in waiterNames(). Before the waiters arrive nothing is preselected.
std::optional<long long> RunningOrdersPageState::preselectedStaff(const SellModel& sell) const {
    if (waiterName(sell.resWaiterId))
        return sell.resWaiterId;
    return std::nullopt;
}

QCoro::Task<bool> RunningOrdersPageState::submitShipping(SellModel sell, std::optional<std::string> status,
                                                         std::optional<long long> staffId) {
    return submitRun(QPointer<RunningOrdersPageState>(this), std::move(sell), std::move(status), staffId);
}

QCoro::Task<bool> RunningOrdersPageState::submitRun(QPointer<RunningOrdersPageState> self, SellModel sell,
                                                    std::optional<std::string> status,
                                                    std::optional<long long> staffId) {
    Log::line("Submitted:");
    Log::line("Status: " + status.value_or("null"));
    Log::line("Waiter ID: " + (staffId ? std::to_string(*staffId) : std::string("null")));
    SellController controller;
    const std::string onlineId = sell.onlineSaleId ? std::to_string(*sell.onlineSaleId) : "null";
    // Nothing is caught here: an exception from the update reaches whoever awaits the task, and
    // only an answer of false leads to the message below.
    const bool done =
        co_await controller.updateSellShippingStatusController(false, staffId, onlineId, status);
    if (!done) {
        ShellEvents::installed().showMessage("Failed to update shipping status.", MessageKind::error, 4000);
        co_return false;
    }
    // The reload is not awaited, so the caller gets true while m_sells may still hold the old
    // list. A closed page skips the reload, but the update still counts as done.
    if (self)
        self->_fetchSells();
    co_return true;
}

QCoro::Task<bool> RunningOrdersPageState::deleteSale(SellModel sell) {
    return deleteWithTicket(std::move(sell), deleteTitle, false);
}
