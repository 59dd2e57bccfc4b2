#pragma once

#include "state/customer_due/customer_due_page_state.h"

#include <QPointer>
#include <QWidget>

class AddPaymentModal;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;

// The dues screen: customers or suppliers a server page at a time, with
// what each owes and a button that opens the pay-due dialog.
class CustomerDuePage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDuePage(QWidget* parent = nullptr);

    static void registerRoute();

    CustomerDuePageState& state() { return m_state; }
    // The pay-due dialog while it is open.
    AddPaymentModal* paymentModal() const;

private:
    void redraw();
    void fillTable();
    void _showPaymentModal(const Contact& contact);

    CustomerDuePageState m_state;
    QTabBar* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_pageSize = nullptr;
    QStackedWidget* m_area = nullptr;
    QLabel* m_error = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QLabel* m_pageText = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QPointer<AddPaymentModal> m_modal;
};
