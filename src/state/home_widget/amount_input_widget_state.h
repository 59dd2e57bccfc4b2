#pragma once

#include "helpers/json.h"
#include "model/contact_model.h"
#include "model/table_model.h"
#include "model/waiter_model.h"
#include "sale/checkout_map.h"
#include "sale/final_total.h"
#include "sale/payment_dialog.h"
#include "state/home_widget/final_paid_modal_state.h"
#include "state/home_widget/reads/address_lookups.h"
#include "state/home_widget/reads/sales_reads.h"
#include "state/home_widget/sale/checkout_routine.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactInfoModalState;
class SaleSession;
class Settings;
class ShellEvents;

// The totals panel's state: shows and edits the discount, charge, waiter,
// table and transaction number of the sale on the sales screen (kept by its
// session), shows its final total, and ends it in one of three ways. A
// panel lives for one type of service: the pane makes a fresh one when the
// type changes.
//
// A press waits for the products still on their way into the sale (a code
// scanned just before it), so the sale it ends holds them.
//
// One checkout at a time: from a press of "Pay Now" or "Place Order" until
// it ends without a hand-off, or until the checkout the session started has
// ended, both presses and "Clear" are refused with the session's message to
// wait. The routine replaces the screen only at its end, so a second press
// meanwhile would store and print the sale twice.
class AmountInputWidgetState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<SalesReads> reads;       // the controllers when empty
        Settings* settings = nullptr;            // the settings store of the process
        ShellEvents* shell = nullptr;            // the installed shell events, at each use
        CheckoutRoutine routine;                 // the session's routine when empty, else becomes it
        PrintQuestion askPrint;                  // answers yes when empty
        std::shared_ptr<AddressLookups> lookups; // the address service when empty
    };

    // `session` is the sale on the sales screen and must outlive this state;
    // the panel shows and edits its values. The session's checkout flag is
    // shared by the panels of one screen, so a panel made for another type
    // of service still ignores presses while a checkout started from the one
    // before runs.
    AmountInputWidgetState(SaleSession& session, Collaborators with, QObject* parent = nullptr);

    // Reads waiters, tables and settings (not awaited) and computes the total.
    void start();

    // --- What the panel shows
    SaleSession& session() const { return m_session; }
    double subTotal() const;
    size_t itemCount() const;
    double quantity() const;
    const std::string& discountText() const;
    const std::string& chargeText() const;
    const std::string& discountType() const;
    const FinalTotal& totals() const;
    const std::optional<std::string>& typeOfServiceId() const;
    std::optional<long long> locationId() const { return m_locationId; }
    bool printConfirm() const { return m_printConfirm; }
    const std::vector<WaiterModel>& waiters() const { return m_waiters; }
    const std::vector<TableModel>& tables() const { return m_tables; }
    std::optional<long long> waiterId() const;
    std::optional<long long> tableId() const;
    const std::string& transactionNo() const;
    long long contactId() const;

    // Why "Pay Now" and "Place Order" refuse the sale as its amounts stand
    // (see FinalTotal::refusal), shown under its field as it is typed.
    std::optional<FinalTotal::Refusal> refusal() const;

    bool showsDiscount() const;
    bool showsCharge() const;
    bool showsTransactionNo() const;
    bool showsWaiter() const;
    bool showsTable() const;
    bool showsPayNow() const;
    bool showsPlaceOrder() const;
    // The entry a selector shows as chosen: its id when neither none nor 0
    // and in its list; else none (the hint shows, the id is kept).
    std::optional<size_t> shownWaiter() const;
    std::optional<size_t> shownTable() const;

    // --- The cashier's edits
    void editDiscount(const std::string& text);
    void editCharge(const std::string& text);
    void chooseDiscountType(const std::string& type);
    void editTransactionNo(const std::string& text);
    void chooseWaiter(long long id);
    void chooseTable(long long id);

    // --- Ending the sale
    bool checkoutRunning() const;
    QCoro::Task<void> payNow();
    QCoro::Task<void> placeOrder();
    void clear();

    // A checkout that a dialog ended without handing anything on.
    void checkoutDismissed();

    // The values every map of this panel is built from, as they stand now.
    CheckoutMap::PanelValues panelValues() const;
    // The payment dialog's values for "Pay Now", and its collaborators: it
    // starts the checkout through the session; the print question is left
    // to the opener (the dialog asks over its own window without one).
    PaymentDialog::Sale paymentSale() const;
    FinalPaidModalState::Collaborators paymentDialogCollaborators() const;

signals:
    void changed();
    void finalTotalChanged(const QString& text);
    void checkoutRunningChanged(bool running);
    // "Pay Now" for types of service 1 to 3: the widget opens the dialog,
    // which starts the checkout through the session, and reports a close
    // without one through checkoutDismissed.
    void paymentDialogRequested();
    // "Place Order" for a delivery to a known customer, after the pre-fill.
    void contactInfoRequested(ContactInfoModalState* modal);

private:
    Settings& settings() const;
    ShellEvents& shell() const;
    void showTotals();
    void loadSelectedServiceId();
    void setRunning(bool running);
    // A code rung up just before the press (its look-up, its line's read)
    // belongs to the sale the press ends: false when this panel went meanwhile.
    QCoro::Task<bool> addsArrived();
    bool startCheckout();
    QCoro::Task<void> fetchWaiters();
    QCoro::Task<void> fetchTables();
    QCoro::Task<void> openContactInfo();
    void placeWithShipping(const std::string& details, const std::string& address);

    SaleSession& m_session;
    Collaborators m_with;
    std::optional<long long> m_locationId;
    std::vector<TableModel> m_tables;
    std::vector<WaiterModel> m_waiters;
    Json m_descriptions = Json::object();
    bool m_printConfirm = false;
};
