#pragma once

#include "state/home_widget/amount_input_widget_state.h"

#include <QWidget>

class AppButton;
class ContactInfoModalState;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The totals panel: sub total, items and quantity, discount, charge,
// transaction number, waiter and table, the final total, and "Clear",
// "Pay Now" and "Place Order". Made afresh for each type of service.
class AmountInputWidget : public QWidget {
    Q_OBJECT
public:
    AmountInputWidget(SaleSession& session, AmountInputWidgetState::Collaborators with,
                      QWidget* parent = nullptr);

    AmountInputWidgetState& state() const { return *m_state; }
    // The discount or the charge: fields a scanner's code must never go into.
    bool isAmountField(const QWidget* widget) const;

private:
    void refresh();
    void openPaymentDialog();
    void openContactInfo(ContactInfoModalState* modal);

    AmountInputWidgetState* m_state;
    // The payment dialog asks over its own window unless a question was given.
    PrintQuestion m_givenAskPrint;
    QLabel* m_subTotal;
    QLabel* m_items;
    QLabel* m_quantity;
    QWidget* m_discountBox;
    QLabel* m_discountIcon;
    QLineEdit* m_discount;
    QToolButton* m_fixed;
    QToolButton* m_percentage;
    QLineEdit* m_charge;
    QLineEdit* m_transactionNo;
    QComboBox* m_waiter;
    QComboBox* m_table;
    QLabel* m_finalTotal;
    QLabel* m_discountRefusal;
    QLabel* m_chargeRefusal;
    AppButton* m_payNow;
    AppButton* m_placeOrder;
};
