/*
 * Shows one server page of contacts at a time and keeps the page size and page number in the
 * settings. The tab, search, size and page calls change their fields first and then go through
 * _fetchContacts(), which copies those fields into a static coroutine. Each fetch carries a serial
 * number, so when several overlap only the newest one changes the state.
 */
#include "state/customer_due/customer_due_page_state.h"

#include "helpers/paging.h"
#include "helpers/settings.h"

#include <QString>

#include <algorithm>

namespace {

double zeroIfNone(const std::optional<double>& value) {
    return value.value_or(0.0);
}

// Shorter names ask for the whole list; counted in characters, not bytes.
std::string nameFilter(const std::string& text) {
    return QString::fromStdString(text).toUcs4().size() >= 3 ? text : std::string();
}

} // namespace

CustomerDuePageState::CustomerDuePageState(QObject* parent) : QObject(parent) {}

const std::vector<int>& CustomerDuePageState::pageSizeChoices() {
    static const std::vector<int> choices = {10, 15, 25, 50, 100};
    return choices;
}

// A supplier with a purchase due of 200, 50 paid, and an opening balance of 30, 10 of it paid,
// gets a due of 150 and a total of 150 + 20 = 170. A customer's total also includes the return
// due, unlike the due in the payment dialog.
CustomerDuePageState::RowAmounts CustomerDuePageState::amountsOf(const Contact& c, bool customerTab) {
    RowAmounts a;
    if (customerTab) {
        a.due = zeroIfNone(c.sellDue);
        a.returnDue = zeroIfNone(c.sellReturnDue);
    } else {
        a.due = zeroIfNone(c.purchaseDue) - zeroIfNone(c.purchasePaid);
    }
    a.totalDue = a.due + a.returnDue + (zeroIfNone(c.openingBalance) - zeroIfNone(c.openingBalancePaid));
    return a;
}

// When reading the settings throws, nothing is fetched: the error is shown and a finished task is
// returned, so the caller can await either path.
QCoro::Task<void> CustomerDuePageState::_loadData() {
    m_loading = true;
    try {
        Settings& settings = Settings::instance();
        m_pageSize = int(settings.getInt(CustomerDuePageState::perPageKey, 15));
        m_currentPage = int(settings.getInt(CustomerDuePageState::currentPageKey, 1));
    } catch (const std::exception& e) {
        m_loading = false;
        m_error = std::string("Failed to load data: ") + e.what();
        emit changed();
        return []() -> QCoro::Task<void> { co_return; }();
    }
    return _fetchContacts();
}

QCoro::Task<void> CustomerDuePageState::_fetchContacts() {
    m_loading = true;
    emit changed();
    return fetch(this, &m_contactController, ++m_serial, isCustomerTab() ? "customer" : "supplier",
                 nameFilter(m_search), m_currentPage, m_pageSize);
}

QCoro::Task<void> CustomerDuePageState::fetch(QPointer<CustomerDuePageState> self,
                                              ContactController* contacts, unsigned serial, std::string type,
                                              std::string name, int page, int size) {
    std::optional<ContactFetchResult> result;
    std::string error;
    try {
        result = co_await contacts->fetchOnlineContacts(std::move(type), std::move(name), page, size);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A newer fetch started meanwhile: its answer is the one to show.
    if (!self || serial != self->m_serial)
        co_return;
    // Only the newest fetch gets here, so the loading flag stays up while a later one is still
    // running.
    self->m_loading = false;
    if (result) {
        self->m_contacts = std::move(result->data);
        self->m_total = result->total;
        self->m_pageCount = Paging::pageCount(self->m_total, size);
        self->m_error.reset();
    } else {
        // Rows, total and page count from the last good fetch stay beside the error.
        self->m_error = "Failed to load contacts: " + error;
    }
    emit self->changed();
}

void CustomerDuePageState::savePagination() {
    Settings& settings = Settings::instance();
    settings.setInt(CustomerDuePageState::perPageKey, m_pageSize);
    settings.setInt(CustomerDuePageState::currentPageKey, m_currentPage);
}

QCoro::Task<void> CustomerDuePageState::_handleTabChange(int tab) {
    m_tab = tab;
    Settings::instance().setInt(CustomerDuePageState::currentPageKey, 1);
    m_currentPage = 1;
    return _fetchContacts();
}

QCoro::Task<void> CustomerDuePageState::searchEdited(std::string text) {
    m_search = std::move(text);
    Settings::instance().setInt(CustomerDuePageState::currentPageKey, 1);
    m_currentPage = 1;
    return _fetchContacts();
}

QCoro::Task<void> CustomerDuePageState::searchCleared() {
    m_search.clear();
    return _fetchContacts();
}

QCoro::Task<void> CustomerDuePageState::setPageSize(int size) {
    m_pageSize = size;
    // The old page number counted pages of the old size: page 5 starts at row 41 with 10 per page,
    // but at row 201 with 50.
    m_currentPage = 1;
    savePagination();
    return _fetchContacts();
}

QCoro::Task<void> CustomerDuePageState::_goToPage(int page) {
    // With 7 pages, 0 becomes 1 and 9 becomes 7. The inner max keeps the upper bound at 1 when
    // there are no pages, since std::clamp needs its bounds in order.
    m_currentPage = int(std::clamp<long long>(page, 1, std::max<long long>(1, m_pageCount)));
    savePagination();
    return _fetchContacts();
}
