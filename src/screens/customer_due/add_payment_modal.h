#pragma once

#include "state/customer_due/add_payment_modal_state.h"

#include "screens/widgets/barrier_dialog.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The pay-due dialog: the contact's dues, a method, the paid-on time, the
// amount and a note. Ends accepted exactly when a payment was recorded.
class AddPaymentModal : public BarrierDialog {
    Q_OBJECT
public:
    AddPaymentModal(Contact contact, PaymentMethodController& methods, bool isCustomer,
                    QWidget* parent = nullptr);

    AddPaymentModalState& state() { return m_state; }
    // The spinner shown while the payment is posted; null otherwise.
    QDialog* progressDialog() const { return m_progress; }

private:
    void buildBody();
    void refreshMethods();
    void save();

    AddPaymentModalState m_state;
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_methods = nullptr;
    QPushButton* m_paidOn = nullptr;
    QLineEdit* m_amount = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPointer<QDialog> m_progress;
};
