#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ShellEvents;

// What the paged lists share: the current page, the page size, the server's
// total, the loading flag and the loads themselves. Each load carries a
// serial number; an answer overtaken by a newer load is dropped, so the
// rows always belong to the last page asked for.
class PagedListState : public QObject {
    Q_OBJECT
public:
    // The page sizes the selector offers.
    static const std::vector<int>& pageSizes();

    long long currentPage() const { return m_currentPage; }
    long long itemsPerPage() const { return m_itemsPerPage; }
    long long totalItems() const { return m_totalItems; }
    long long pageCount() const;
    bool isLoading() const { return m_loading; }
    bool canGoBack() const { return m_currentPage >= 2; }
    bool canGoForward() const { return m_currentPage < pageCount(); }
    // The page buttons (0: an ellipsis) for the current page.
    virtual std::vector<long long> strip() const = 0;

    // Loads the current page; a failure keeps the rows and shows the
    // list's error message.
    QCoro::Task<void> load();
    // Goes to the page (the strip follows at once), then loads it.
    QCoro::Task<void> changePage(long long page);
    // A new page size from page 1; none chosen is ignored.
    QCoro::Task<void> changeItemsPerPage(std::optional<int> size);

signals:
    // The page or page size changed: the strip is drawn again.
    void pageChanged();
    void loadingChanged(bool loading);
    void rowsChanged();

protected:
    // A page's answer: its total, and the step that puts its rows in place.
    struct PageAnswer {
        long long total = 0;
        std::function<void()> apply;
    };

    PagedListState(std::string errorPrefix, ShellEvents* shell, QObject* parent);
    virtual QCoro::Task<PageAnswer> fetchPage(long long page, long long size) = 0;
    ShellEvents& shell() const;
    void setCurrentPage(long long page);
    void setLoading(bool loading);

private:
    std::string m_errorPrefix;
    ShellEvents* m_shell;
    long long m_currentPage = 1;
    long long m_itemsPerPage = 10;
    long long m_totalItems = 0;
    bool m_loading = false;
    long long m_serial = 0;
};
