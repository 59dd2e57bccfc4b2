/*
 * Holds one order as a kitchen card shows it and carries a change of a line's state to the store,
 * then to the card, then to the waiter terminal. The constructor starts separate loads for service
 * names, table names and rows; their answers land in members and are announced by signals. The
 * work that waits runs in static coroutines which hold a QPointer to the card and their own copies
 * or shared pointers, so they can outlast the card. After a wait they test the pointer before
 * touching a member. Rows are rebuilt through reloadRows, which lets one load run at a time.
 */
#include "state/kitchen_display/order_card_state.h"

#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "shell/shell_events.h"
#include "state/kitchen_display/card_texts/order_card_texts.h"

#include <QString>

#include <stdexcept>

namespace {

// Read from the settings at each call, so a changed address holds for the next notification.
// Trimming makes a setting of blanks alone count as empty, which the callers take as no terminal.
std::string waiterAddress() {
    const std::string address = Settings::instance().getString(SettingsKeys::waiterIpAddress, "");
    return QString::fromStdString(address).trimmed().toStdString();
}

// Hands back a copy of the first line with this id, or nothing when the order has no such line.
std::optional<ProductSellModel> lineOf(const SellModel& order, long long lineId) {
    for (const ProductSellModel& line : order.products)
        if (line.id == lineId)
            return line;
    return std::nullopt;
}

} // namespace

OrderCardState::OrderCardState(SellModel order, std::function<void()> onComplete, Collaborators with,
                               QObject* parent)
    : QObject(parent), m_order(std::move(order)), m_onComplete(std::move(onComplete)),
      m_with(std::move(with)) {
    // The states must be in the map before the loads start: a QCoro task runs at the call up to
    // its first real wait, so a load that is answered at once already emits its signals from
    // inside this constructor. Such signals come before the caller can connect, and the caller
    // then reads the result through the getters.
    for (const ProductSellModel& line : m_order.products)
        m_productStatuses[line.id] = ProductStatuses::fromString(line.preparingStatus);
    fetchServiceNames(this, m_with.calls);
    fetchTableNames(this, m_with.calls);
    reloadRows();
}

void OrderCardState::setOrder(SellModel order) {
    m_order = std::move(order);
    for (const ProductSellModel& line : m_order.products)
        m_productStatuses.try_emplace(line.id, ProductStatus::waiting);
    emit statusesChanged();
    reloadRows();
}

// An id the map does not know reads as waiting; the lookup adds no entry.
ProductStatus OrderCardState::statusOf(long long lineId) const {
    const auto found = m_productStatuses.find(lineId);
    return found == m_productStatuses.end() ? ProductStatus::waiting : found->second;
}

// An order without lines counts as completed, because the loop finds nothing that speaks against
// it.
bool OrderCardState::_allItemsCompleted() const {
    for (const ProductSellModel& line : m_order.products)
        if (statusOf(line.id) != ProductStatus::complete)
            return false;
    return true;
}

// Nothing until the names have loaded, and nothing for an id that the loaded list does not have.
std::optional<std::string> OrderCardState::serviceName(long long id) const {
    const auto found = m_serviceNames.find(id);
    return found == m_serviceNames.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> OrderCardState::tableName(long long id) const {
    const auto found = m_tableNames.find(id);
    return found == m_tableNames.end() ? std::nullopt : std::optional(found->second);
}

// The fallback word is the same one that updateStatus and completeAll use once the card is gone,
// so a message reads alike in both cases.
std::string OrderCardState::serviceForMessage() const {
    return serviceName(m_order.typesOfServiceId).value_or("Service");
}

// Table id 0 means the order has no table, and the message then gets no table part. For another id
// headerTable is called even while the name is unknown, with an empty name.
std::optional<std::string> OrderCardState::tableForMessage() const {
    if (m_order.resTableId == 0)
        return std::nullopt;
    return OrderCardTexts::headerTable(m_order.resTableId, tableName(m_order.resTableId));
}

// The shared pointer is a parameter by value and so lives in the coroutine's frame: the calls
// object stays alive until the answer is in, even if the card is deleted meanwhile.
QCoro::Task<void> OrderCardState::fetchServiceNames(QPointer<OrderCardState> self,
                                                    std::shared_ptr<OrderCardCalls> calls) {
    try {
        const std::vector<TypeOfService> services = co_await calls->getTypesOfService();
        if (!self)
            co_return;
        // Cleared after the answer has arrived, so a failed call leaves the names already held.
        self->m_serviceNames.clear();
        // A service without an id has no key to be looked up by and is skipped. When an id comes
        // twice, the later name stays.
        for (const TypeOfService& service : services)
            if (service.id)
                self->m_serviceNames[*service.id] = service.name;
        // Only the header shows these names: the rows stay as loaded.
        emit self->namesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching service names: ") + e.what());
    }
}

// Works like fetchServiceNames and runs beside it; either may answer first, and each emits
// namesChanged for its own map.
QCoro::Task<void> OrderCardState::fetchTableNames(QPointer<OrderCardState> self,
                                                  std::shared_ptr<OrderCardCalls> calls) {
    try {
        const std::vector<TableModel> tables = co_await calls->getTables();
        if (!self)
            co_return;
        self->m_tableNames.clear();
        for (const TableModel& table : tables)
            self->m_tableNames[table.id] = table.name;
        // Only the header shows these names: the rows stay as loaded.
        emit self->namesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching table names: ") + e.what());
    }
}

void OrderCardState::reloadRows() {
    // rowsLoading goes out when there were rows to take away. A second trigger during a load finds
    // none and emits nothing more. The rows are dropped before the signal, so a slot that reads
    // rows() already sees them gone.
    const bool shown = m_rows.has_value();
    m_rows.reset();
    if (shown)
        emit rowsLoading();
    // Triggers that come while a load runs make one more load after it.
    if (m_rowsLoading) {
        // Three triggers during one load set this flag once and lead to one further load, which
        // takes m_order as it is by then.
        m_reloadPending = true;
        return;
    }
    // Set before the call, because loadRows may finish without waiting and clear the flag itself;
    // setting it afterwards would block later loads.
    m_rowsLoading = true;
    loadRows(this, m_with.calls, m_order);
}

// Builds the rows in the order of the lines and leaves off a line whose product the catalogue
// lacks. A "variable" product named Tea with the matching variation Large becomes "Tea - Large";
// without a match the plain product name stays. The status text comes from the line's own
// preparingStatus, which is why apply writes that field as well as the map.
std::vector<OrderCardState::Row> OrderCardState::rowsOf(const SellModel& order,
                                                        const CardCatalogue& catalogue) {
    std::vector<Row> rows;
    for (const ProductSellModel& line : order.products) {
        const auto product = catalogue.products.find(line.productId);
        if (product == catalogue.products.end())
            continue;
        std::string name = product->second.name;
        if (product->second.type == "variable")
            if (const auto variations = catalogue.variations.find(line.productId);
                variations != catalogue.variations.end())
                for (const VariationModel& variation : variations->second)
                    if (variation.variationId == line.variationId) {
                        name += " - " + variation.variationName;
                        break;
                    }
        rows.push_back(
            Row{name, line.quantity, line.preparingStatus.value_or("waiting"), line.id, line.productId});
    }
    return rows;
}

// Takes the order by value, since setOrder may replace m_order during the wait and the answer must
// be matched with the lines it was asked for.
QCoro::Task<void> OrderCardState::loadRows(QPointer<OrderCardState> self,
                                           std::shared_ptr<OrderCardCalls> calls, SellModel order) {
    std::vector<long long> productIds;
    for (const ProductSellModel& line : order.products)
        productIds.push_back(line.productId);
    std::vector<Row> rows;
    try {
        const CardCatalogue catalogue = co_await calls->catalogueOf(std::move(productIds));
        rows = rowsOf(order, catalogue);
    } catch (const std::exception& e) {
        // Every line is left off, each with its line on the console.
        for (size_t i = 0; i < order.products.size(); ++i)
            Log::line(std::string("Error fetching product details: ") + e.what());
    }
    if (!self)
        co_return;
    // Must be cleared before reloadRows is called below, which would otherwise take this load as
    // still running and merely set the pending flag again.
    self->m_rowsLoading = false;
    if (self->m_reloadPending) {
        // This answer is for an older redraw: the latest one loads now.
        self->m_reloadPending = false;
        self->reloadRows();
        co_return;
    }
    // After a failed call this is an empty list, not an absent one: the card counts as loaded with
    // no lines instead of staying in its loading state.
    self->m_rows = std::move(rows);
    emit self->rowsChanged();
}

// The variation stays empty unless the product is "variable" and one of its variations matches the
// line. A failed call is not caught here; it reaches the caller's co_await and its error message.
QCoro::Task<OrderCardState::Names> OrderCardState::lineNames(std::shared_ptr<OrderCardCalls> calls,
                                                             ProductSellModel line) {
    Names names{"Unknown Product", ""};
    const std::vector<ProductModel> products = co_await calls->getProducts(line.productId);
    if (products.empty())
        co_return names;
    names.product = products.front().name;
    if (products.front().type == "variable") {
        const std::vector<VariationModel> variations = co_await calls->getVariations(line.productId);
        for (const VariationModel& variation : variations)
            if (variation.variationId == line.variationId) {
                names.variation = variation.variationName;
                break;
            }
    }
    co_return names;
}

QCoro::Task<void> OrderCardState::notify(WaiterSenderFactory senders, std::string title,
                                         std::string message) {
    const std::string address = waiterAddress();
    if (address.empty())
        co_return;
    // An unset factory and a factory that returns no sender both end at the log line below. The
    // sender belongs to this coroutine's frame, so it lives until sendNotification has answered.
    std::unique_ptr<WaiterNotificationSender> sender =
        senders ? senders(address, WaiterNotificationSender::port) : nullptr;
    if (!sender) {
        Log::line("❌ No notification sender: \"" + title + "\" not sent to " + address);
        co_return;
    }
    co_await sender->sendNotification(std::move(title), std::move(message));
}

// Writes the state in both places that hold it: the map, which statusOf reads, and the order's
// line, from which the rows are rebuilt. Both are done before the signal, so a slot sees them
// agree.
void OrderCardState::apply(long long lineId, ProductStatus status) {
    m_productStatuses[lineId] = status;
    for (ProductSellModel& line : m_order.products)
        if (line.id == lineId)
            line.preparingStatus = ProductStatuses::storedText(status);
    emit statusesChanged();
    reloadRows();
}

QCoro::Task<void> OrderCardState::_updateStatus(long long lineId, ProductStatus status) {
    return updateStatus(this, lineId, status);
}

// The pointer must be valid at the call, as it is read before the first wait; _updateStatus passes
// the living card.
QCoro::Task<void> OrderCardState::updateStatus(QPointer<OrderCardState> self, long long lineId,
                                               ProductStatus status) {
    // What the change needs is copied first: the card may go (a refresh)
    // while the store or the terminal answers, and the report still goes.
    const SellModel order = self->m_order;
    const std::shared_ptr<OrderCardCalls> calls = self->m_with.calls;
    const WaiterSenderFactory senders = self->m_with.senders;
    try {
        // An unknown line id ends in the catch below with a message, before anything is stored.
        const std::optional<ProductSellModel> line = lineOf(order, lineId);
        if (!line)
            throw std::runtime_error("Product not found");
        const std::string text = ProductStatuses::storedText(status);
        // The store is asked first and the card changes after its yes, so a refusal leaves the
        // shown state as it was.
        if (!co_await calls->updatePreparingStatus(lineId, text)) {
            ShellEvents::installed().showMessage("Failed to update status", MessageKind::error);
            co_return;
        }
        std::string service = "Service";
        std::optional<std::string> table;
        // The message parts are read after the store has answered, when names that were still
        // loading at the start may have come in. If the card is gone its loaded names are gone
        // too, and the table is told by its id alone.
        if (self) {
            self->apply(lineId, status);
            service = self->serviceForMessage();
            table = self->tableForMessage();
        } else if (order.resTableId != 0) {
            table = OrderCardTexts::headerTable(order.resTableId, std::nullopt);
        }
        // Without a waiter terminal nothing is sent, so the names are not looked up.
        if (waiterAddress().empty())
            co_return;
        const Names names = co_await lineNames(calls, *line);
        co_await notify(senders, OrderCardTexts::notificationTitle(order.invoiceNo),
                        OrderCardTexts::notificationMessage(service, table, names.product, names.variation,
                                                            ProductStatuses::label(status)));
        // Reached once notify has returned. m_shrunk is set before the signal and nothing sets it
        // back, so the card asks for the shrink once, even if a line is later changed and
        // completed again.
        if (self && self->_allItemsCompleted() && !self->m_shrunk) {
            self->m_shrunk = true;
            emit self->shrinkRequested();
        }
    } catch (const std::exception& e) {
        // A failure while looking up names or sending also lands here, at a point where the store
        // and the card already hold the new state.
        ShellEvents::installed().showMessage("Error updating status: " + JsonUtil::exceptionText(e),
                                             MessageKind::error);
    }
}

QCoro::Task<void> OrderCardState::_completeAllItems() {
    return completeAll(this);
}

QCoro::Task<void> OrderCardState::completeAll(QPointer<OrderCardState> self) {
    // A call during a running completion returns at once, without calling onComplete for itself.
    if (self->m_isCompleting)
        co_return;
    self->m_isCompleting = true;
    emit self->completingChanged(true);
    // The loop works on this copy, so lines that setOrder brings in during the run are not part of
    // it. The copied onComplete can likewise be called after the card is gone.
    const SellModel order = self->m_order;
    const std::shared_ptr<OrderCardCalls> calls = self->m_with.calls;
    const WaiterSenderFactory senders = self->m_with.senders;
    const std::function<void()> onComplete = self->m_onComplete;
    try {
        for (const ProductSellModel& line : order.products) {
            // Asked afresh on each turn, so a line completed singly during the run is not written
            // or reported twice. With three lines of which one is complete, two are written.
            // Without the card its states cannot be asked, and the remaining lines are written
            // whatever they were.
            if (self && self->statusOf(line.id) == ProductStatus::complete)
                continue;
            const std::string text = ProductStatuses::storedText(ProductStatus::complete);
            // A refused line gets no notification, and the loop goes on with the next one.
            if (!co_await calls->updatePreparingStatus(line.id, text))
                continue;
            std::string service = "Service";
            std::optional<std::string> table;
            if (self) {
                self->apply(line.id, ProductStatus::complete);
                service = self->serviceForMessage();
                table = self->tableForMessage();
            } else if (order.resTableId != 0) {
                table = OrderCardTexts::headerTable(order.resTableId, std::nullopt);
            }
            const Names names = co_await lineNames(calls, line);
            co_await notify(
                senders, OrderCardTexts::notificationTitle(order.invoiceNo),
                OrderCardTexts::notificationMessage(service, table, names.product, names.variation,
                                                    ProductStatuses::label(ProductStatus::complete)));
        }
        // An exception in the loop jumps past this call, so a run that broke off does not report
        // completion.
        if (onComplete)
            onComplete();
    } catch (const std::exception& e) {
        ShellEvents::installed().showMessage("Error completing order: " + JsonUtil::exceptionText(e),
                                             MessageKind::error);
    }
    // Reached after success and after a caught error alike, so the card can be completed again.
    // The pointer is tested once more because the card may have gone during the waits or in
    // onComplete.
    if (self) {
        self->m_isCompleting = false;
        emit self->completingChanged(false);
    }
}
