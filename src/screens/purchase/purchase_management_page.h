#pragma once

#include <QWidget>

class PagedTable;
class PurchaseManagementPageState;

// The back office's purchase list: a paged table with status chips, and "+"
// ("AddPurchase") for the purchase entry. Chips are labels named "Status
// <row>" and "Payment <row>" (rows counted from 0).
class PurchaseManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseManagementPage(QWidget* parent = nullptr);

    PurchaseManagementPageState* state() const { return m_state; }
    PagedTable* pagedTable() const { return m_paged; }

    static void registerRoute();

private:
    void showRows();

    PurchaseManagementPageState* m_state;
    PagedTable* m_paged;
};
