#pragma once

#include "controller/contact_controller.h"
#include "controller/payment_method_controller.h"
#include "model/contact_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

// The dues screen's state: one server page of customers or suppliers with
// what each owes, the name search, the page size and the page, both kept in
// the settings between openings.
class CustomerDuePageState : public QObject {
    Q_OBJECT
public:
    struct RowAmounts {
        double due = 0;
        double returnDue = 0;
        double totalDue = 0;
    };

    // The settings that keep the page size and the page between openings;
    // this screen alone reads and writes them.
    static constexpr const char* perPageKey = "per_page";
    static constexpr const char* currentPageKey = "current_page";

    explicit CustomerDuePageState(QObject* parent = nullptr);

    // The formulas of the tab shown, whatever the contact's own type.
    static RowAmounts amountsOf(const Contact& contact, bool customerTab);

    // Opening: the saved page size and page, then the first fetch.
    QCoro::Task<void> _loadData();
    // Fetches the current page of the selected tab; an answer overtaken by a
    // newer fetch changes nothing.
    QCoro::Task<void> _fetchContacts();
    QCoro::Task<void> _handleTabChange(int tab);
    // A text the user typed: back to page 1 (saved first), then fetch.
    QCoro::Task<void> searchEdited(std::string text);
    // The clear button: fetches without going back to page 1.
    QCoro::Task<void> searchCleared();
    QCoro::Task<void> setPageSize(int size);
    QCoro::Task<void> _goToPage(int page);

    int tab() const { return m_tab; }
    bool isCustomerTab() const { return m_tab == 0; }
    const std::vector<Contact>& contacts() const { return m_contacts; }
    bool isLoading() const { return m_loading; }
    const std::optional<std::string>& errorText() const { return m_error; }
    const std::string& searchText() const { return m_search; }
    int currentPage() const { return m_currentPage; }
    long long pageCount() const { return m_pageCount; }
    int pageSize() const { return m_pageSize; }
    long long total() const { return m_total; }
    static const std::vector<int>& pageSizeChoices();
    PaymentMethodController& paymentMethods() { return m_paymentMethods; }

signals:
    // Anything shown changed: loading, rows, error, page strip.
    void changed();

private:
    static QCoro::Task<void> fetch(QPointer<CustomerDuePageState> self, ContactController* contacts,
                                   unsigned serial, std::string type, std::string name, int page, int size);
    void savePagination();

    int m_tab = 0;
    PaymentMethodController m_paymentMethods;
    ContactController m_contactController;
    std::vector<Contact> m_contacts;
    bool m_loading = true;
    std::optional<std::string> m_error;
    std::string m_search;
    int m_currentPage = 1;
    long long m_pageCount = 1;
    int m_pageSize = 15;
    long long m_total = 0;
    unsigned m_serial = 0;
};
