#pragma once

#include "sale/payment_dialog.h"
#include "state/home_widget/sale/checkout_routine.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class SaleSession;
class Settings;

// The payment dialog's state: the payment rules (PaymentDialog), the
// settings read on opening and "Confirm". The dialog is opened with all its
// values, so any screen may open it. "Confirm" starts the checkout of the
// sales screen's session when the opener gave one; else it starts the
// routine and hands the task to the opener, which may watch it end.
class FinalPaidModalState : public QObject {
    Q_OBJECT
public:
    // Given the started payload routine; the opener keeps it or drops it
    // (a dropped task runs on by itself).
    using HandOff = std::function<void(QCoro::Task<void>)>;
    // The question to ask before the stored sale of this id is paid again
    // because its last send got no answer; none when there is nothing to ask.
    using SendCheck = std::function<QCoro::Task<std::optional<std::string>>(long long sellId)>;
    // Asks the cashier the question in a modal dialog: true for Yes.
    using Question = std::function<QCoro::Task<bool>(std::string question)>;

    struct Collaborators {
        Settings* settings = nullptr; // the settings store of the process
        CheckoutRoutine routine;      // the payload routine when empty
        PrintQuestion askPrint;       // answers yes when empty
        HandOff handOff;              // the task is dropped when empty
        SendCheck sendCheck;          // the store's marks when empty
        Question askSendAnyway;       // answers No when empty
        // The sale on the sales screen, whose checkout "Confirm" starts (its
        // routine, not `routine`, then takes the map; `handOff` is unused).
        SaleSession* session = nullptr;
    };

    enum class Confirmed {
        ignored,      // a confirmation is already in progress
        insufficient, // a walk-in customer pays less than the total
        refused,      // an amount no payment can be: refusalText() tells why
        kept,         // the cashier would not send a sale whose answer is unknown again
        handedOn,     // the map went to the checkout; the dialog closes
    };

    explicit FinalPaidModalState(PaymentDialog::Sale sale, QObject* parent = nullptr);
    FinalPaidModalState(PaymentDialog::Sale sale, Collaborators with, QObject* parent = nullptr);

    const PaymentDialog& payment() const { return m_payment; }
    std::optional<long long> locationId() const { return m_locationId; }
    bool printConfirm() const { return m_printConfirm; }
    bool isBusy() const { return m_busy; }

    // The cashier's actions; each announces changed().
    void chooseMethod(const std::string& method);
    void chooseReward();
    void fullPayment();
    void fullDue();
    void typeAmount(const std::string& text);
    void typeCard(const std::string& text);
    void pressKey(const std::string& key);

    // Refusal and walk-in checks; for a stored sale whose last send got no
    // answer, the send-anyway question (No keeps the dialog open, nothing
    // handed on); print question, map, checkout. A failure clears the busy
    // flag and is thrown on.
    QCoro::Task<Confirmed> confirm();

signals:
    void changed();

private:
    void edited();

    PaymentDialog m_payment;
    Collaborators m_with;
    // Set when the opener gave a session; a session gone meanwhile leaves
    // the map to the routine rather than drop a confirmed payment.
    QPointer<SaleSession> m_session;
    std::optional<long long> m_locationId;
    bool m_printConfirm = false;
    bool m_busy = false;
};
