/*
 * Runs the loads of a paged list: it asks the subclass's fetchPage for a page, then lets the
 * answer put its rows in place. Page and size are set before load() reads them, and m_serial
 * decides which of several overlapping loads may change anything.
 */
#include "state/paging/paged_list_state.h"

#include "helpers/paging.h"
#include "shell/shell_events.h"

#include <QPointer>

const std::vector<int>& PagedListState::pageSizes() {
    static const std::vector<int> sizes{5, 10, 20, 50};
    return sizes;
}

PagedListState::PagedListState(std::string errorPrefix, ShellEvents* shell, QObject* parent)
    : QObject(parent), m_errorPrefix(std::move(errorPrefix)), m_shell(shell) {}

ShellEvents& PagedListState::shell() const {
    return m_shell ? *m_shell : ShellEvents::installed();
}

long long PagedListState::pageCount() const {
    return Paging::pageCount(m_totalItems, m_itemsPerPage);
}

void PagedListState::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void PagedListState::setCurrentPage(long long page) {
    m_currentPage = page;
    emit pageChanged();
}

QCoro::Task<void> PagedListState::load() {
    QPointer<PagedListState> self(this);
    const long long serial = ++m_serial;
    setLoading(true);
    PageAnswer answer;
    std::optional<std::string> failure;
    try {
        answer = co_await fetchPage(m_currentPage, m_itemsPerPage);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A closed screen or a newer request: this answer is no longer wanted.
    if (!self || serial != m_serial)
        co_return;
    // An overtaken load has already left above, so the flag stays on until the newest one ends.
    setLoading(false);
    if (failure) {
        shell().showMessage(m_errorPrefix + *failure, MessageKind::error);
        co_return;
    }
    // Rows and total are in place before the signals, as pageCount() depends on the total.
    answer.apply();
    m_totalItems = answer.total;
    emit rowsChanged();
    emit pageChanged();
}

QCoro::Task<void> PagedListState::changePage(long long page) {
    setCurrentPage(page);
    co_await load();
}

QCoro::Task<void> PagedListState::changeItemsPerPage(std::optional<int> size) {
    if (!size)
        co_return;
    m_itemsPerPage = *size;
    // The old page may not exist at the new size: 95 items have 10 pages of 10 but only 2 of 50.
    setCurrentPage(1);
    co_await load();
}
