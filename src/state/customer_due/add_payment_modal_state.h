#pragma once

#include "api/contact_service.h"
#include "helpers/date_time.h"
#include "model/contact_model.h"
#include "model/payment_method_model.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class PaymentMethodController;

// The pay-due dialog's state: what the contact owes, the payment methods of
// the selected location, the paid-on time, and the payment posted to the
// back office.
class AddPaymentModalState : public QObject {
    Q_OBJECT
public:
    // What the header shows; the due leaves the return due out.
    struct Amounts {
        double total = 0;
        double paid = 0;
        double due = 0;
        double returnDue = 0;
        double openingBalance = 0;
        double openingBalanceDue = 0;
    };

    // The controller belongs to the screen that opens the dialog.
    AddPaymentModalState(Contact contact, bool isCustomer, PaymentMethodController& methods,
                         QObject* parent = nullptr);

    static Amounts amountsOf(const Contact& contact, bool isCustomer);

    // Opening: the methods of the selected location. After a failed read only
    // "Cash" is offered, since any label is then sent as the cash record.
    QCoro::Task<void> _loadPaymentMethods();
    // The date picker, then the time picker; a cancel of either keeps the
    // old value.
    QCoro::Task<void> pickPaidOn();
    // The refusal of the amount as typed, or nothing when it may be sent.
    std::optional<ScreenOutcome> _validateAmount() const;
    // The request body, keys in the server's order.
    Json paymentBody() const;
    // Checks, then posts; emits recorded() when the server took the payment.
    QCoro::Task<ScreenOutcome> _submitPayment();

    const Contact& contact() const { return m_contact; }
    bool isCustomer() const { return m_isCustomer; }
    const Amounts& amounts() const { return m_amounts; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    const std::vector<std::string>& methodLabels() const { return m_labels; }
    const std::string& selectedMethod() const { return m_selectedMethod; }
    void setSelectedMethod(std::string label) { m_selectedMethod = std::move(label); }
    const DateTime& paidOn() const { return m_paidOn; }
    // "dd/MM/yyyy HH:mm", as the box shows it.
    std::string paidOnText() const { return m_paidOn.format("dd/MM/yyyy HH:mm"); }
    const std::string& amountText() const { return m_amountText; }
    void setAmountText(std::string text) { m_amountText = std::move(text); }
    const std::string& note() const { return m_note; }
    void setNote(std::string text) { m_note = std::move(text); }

signals:
    void loadingChanged(bool loading);
    void submittingChanged(bool submitting);
    void paidOnChanged();
    void methodsChanged();
    // The server recorded the payment: the dialog ends with true.
    void recorded();

private:
    static QCoro::Task<void> loadMethods(QPointer<AddPaymentModalState> self,
                                         PaymentMethodController* methods);
    static QCoro::Task<ScreenOutcome> submit(QPointer<AddPaymentModalState> self, Json body);
    double amountValue() const;
    PaymentMethod methodRecord() const;
    void setLoading(bool loading);
    void setSubmitting(bool submitting);

    Contact m_contact;
    bool m_isCustomer;
    PaymentMethodController& m_methodReader;
    Amounts m_amounts;
    std::string m_amountText;
    std::string m_note;
    std::string m_selectedMethod = "Cash";
    DateTime m_paidOn;
    std::vector<PaymentMethod> m_methods;
    std::vector<std::string> m_labels;
    bool m_loading = true;
    bool m_submitting = false;
};
