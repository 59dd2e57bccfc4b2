/*
 * Holds one load of sales twice: in full, and as the subset that matches the invoice search, whose
 * first rows fill the table. A load replaces both and ends the loading state, while a search
 * rebuilds the subset from the full list without reading again. Printing and deleting run in the
 * base class, which calls back here for a new load once a delete has succeeded.
 */
#include "state/orders/last_sale_page_state.h"

#include "controller/sell_controller.h"
#include "helpers/log.h"

#include <QString>

LastSalePageState::LastSalePageState(PaymentOpener opener, QObject* parent, TicketPrinter* printer)
    : OrderListState(OrderEditMap::Variant::withPayments, std::move(opener), parent, printer) {}

void LastSalePageState::open() {
    _fetchSells();
    _filterOrders({});
}

QCoro::Task<void> LastSalePageState::_fetchSells() {
    return fetchSells(QPointer<LastSalePageState>(this));
}

// Static and given a QPointer because the page may be destroyed while the read is awaited. The
// pointer is tested after the await and again in the handler before the page is touched.
QCoro::Task<void> LastSalePageState::fetchSells(QPointer<LastSalePageState> self) {
    try {
        SellController controller;
        std::vector<SellModel> sells = co_await controller.getSells(std::nullopt, 0, 1);
        if (!self)
            co_return;
        // A new load shows every sale; the search text applies at its next change.
        self->m_loaded = std::move(sells);
        self->m_shown = self->m_loaded;
        self->m_loading = false;
        emit self->salesChanged();
        emit self->changed();
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching last sales: " + JsonUtil::exceptionText(e));
        if (self) {
            self->m_loading = false;
            self->setError(failedToLoad);
        }
    }
}

void LastSalePageState::reloadAfterDelete() {
    _fetchSells();
}

void LastSalePageState::_filterOrders(const std::string& search) {
    // An empty search is contained in every number, so it brings the whole list back; "ab" finds
    // "INV-AB12" because both sides are lowered.
    const QString needle = QString::fromStdString(search).toLower();
    m_shown.clear();
    for (const SellModel& sell : m_loaded)
        if (QString::fromStdString(sell.invoiceNo).toLower().contains(needle))
            m_shown.push_back(sell);
    emit salesChanged();
}

std::vector<SellModel> LastSalePageState::rows() const {
    // Limits the end iterator to what exists: 4 matches give 4 rows, 25 give 10.
    const size_t count = std::min<size_t>(m_shown.size(), rowsShown);
    return {m_shown.begin(), m_shown.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The comparison is exact, case included, so "Final" or an empty status falls through to red.
LastSalePageState::StatusColour LastSalePageState::statusColour(const std::string& status) {
    if (status == "final")
        return StatusColour::green;
    if (status == "In Progress")
        return StatusColour::orange;
    return StatusColour::red;
}

bool LastSalePageState::offersBillModify(const SellModel& sell) {
    return sell.typesOfServiceId >= 1 && sell.typesOfServiceId <= 3;
}

QCoro::Task<void> LastSalePageState::reprint(SellModel sell) {
    return handlePrint(std::move(sell), reprintTitle, printer());
}

QCoro::Task<bool> LastSalePageState::deleteSale(SellModel sell) {
    return deleteWithTicket(std::move(sell), deleteTitle, true);
}
