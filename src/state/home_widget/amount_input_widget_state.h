#pragma once

#include "helpers/json.h"
#include "model/contact_model.h"
#include "model/table_model.h"
#include "model/waiter_model.h"
#include "sale/address_selection.h"
#include "sale/checkout_map.h"
#include "sale/final_total.h"
#include "sale/payment_dialog.h"
#include "state/home_widget/reads/address_lookups.h"
#include "state/home_widget/sale/checkout_routine.h"
#include "state/home_widget/reads/sales_reads.h"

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

// The totals panel's state: discount, charge, waiter, table and transaction
// number of the sale on the sales screen, its final total, and the three
// ways of ending it. A panel lives for one type of service: the pane makes a
// fresh one when the type changes.
//
// One checkout at a time: from a press of "Pay Now" or "Place Order" until
// it ends without a hand-off, or until the payload routine it started has
// ended, both presses are ignored. The routine replaces the screen only at
// its end, so a second press meanwhile would store and print the sale twice.
class AmountInputWidgetState : public QObject {
    Q_OBJECT
public:
    // What the pane gives the panel when it is made.
    struct Values {
        double subTotal = 0;
        std::optional<std::string> saleId;
        std::optional<double> initialDiscount;
        std::optional<double> initialCharge;
        std::optional<long long> tableId;
        std::optional<long long> waiterId;
        std::optional<std::string> discountType;
        long long contactId = 1;
        std::optional<std::string> typeOfServiceId;
        std::optional<Json> payments;
    };

    struct Collaborators {
        std::shared_ptr<SalesReads> reads;       // the controllers when empty
        Settings* settings = nullptr;            // the settings store of the process
        ShellEvents* shell = nullptr;            // the installed shell events, at each use
        CheckoutRoutine routine;                 // the payload routine when empty
        PrintQuestion askPrint;                  // answers yes when empty
        std::shared_ptr<AddressLookups> lookups; // the address service when empty
    };

    // `session` is the sale on the sales screen and must outlive this state;
    // it follows the session's sub total and customer. The session's
    // checkout flag is shared by the panels of one screen, so a panel made
    // for another type of service still ignores presses while a checkout
    // started from the one before runs.
    AmountInputWidgetState(SaleSession& session, Values values, Collaborators with, QObject* parent = nullptr);

    // Reads waiters, tables and settings (not awaited) and computes the total.
    void start();

    // --- What the panel shows
    double subTotal() const { return m_subTotal; }
    size_t itemCount() const;
    double quantity() const;
    const std::string& discountText() const { return m_discountText; }
    const std::string& chargeText() const { return m_chargeText; }
    const std::string& discountType() const { return m_discountType; }
    const FinalTotal& totals() const { return m_totals; }
    const std::optional<std::string>& typeOfServiceId() const { return m_typeOfServiceId; }
    std::optional<long long> locationId() const { return m_locationId; }
    bool printConfirm() const { return m_printConfirm; }
    const std::vector<WaiterModel>& waiters() const { return m_waiters; }
    const std::vector<TableModel>& tables() const { return m_tables; }
    std::optional<long long> waiterId() const { return m_waiterId; }
    std::optional<long long> tableId() const { return m_tableId; }
    const std::string& transactionNo() const { return m_transactionNo; }
    long long contactId() const { return m_contactId; }
    AddressSelection& address() { return m_address; }

    // Why the last press of "Pay Now" or "Place Order" was refused (see
    // FinalTotal::refusal); cleared by the next edit of an amount.
    const std::optional<FinalTotal::Refusal>& refusal() const { return m_refusal; }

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
    // New values from the pane (a new sub total or customer).
    void update(double subTotal, long long contactId);

    // --- Ending the sale
    bool checkoutRunning() const;
    QCoro::Task<void> payNow();
    QCoro::Task<void> placeOrder();
    void clear();

    // A checkout that a dialog ended without handing anything on.
    void checkoutDismissed();
    // Keeps presses ignored until the started routine has ended.
    void watchCheckout(QCoro::Task<void> started);
    // Starts the routine with a map and watches it.
    void handOff(Json map);

    // The values every map of this panel is built from, as they stand now.
    CheckoutMap::PanelValues panelValues() const;
    // The payment dialog's values for "Pay Now".
    PaymentDialog::Sale paymentSale() const;

signals:
    void changed();
    void finalTotalChanged(const QString& text);
    void checkoutRunningChanged(bool running);
    // "Pay Now" for types of service 1 to 3: the widget opens the dialog,
    // whose hand-off comes back through watchCheckout, and reports a close
    // without one through checkoutDismissed.
    void paymentDialogRequested();
    // "Place Order" for a delivery to a known customer, after the pre-fill.
    void contactInfoRequested(ContactInfoModalState* modal);

private:
    Settings& settings() const;
    ShellEvents& shell() const;
    void applyCalculations();
    void loadSelectedServiceId();
    void setRunning(bool running);
    bool startCheckout();
    QCoro::Task<void> fetchWaiters();
    QCoro::Task<void> fetchTables();
    QCoro::Task<void> openContactInfo();

    SaleSession& m_session;
    Collaborators m_with;
    double m_subTotal;
    std::optional<std::string> m_saleId;
    std::string m_discountText;
    std::string m_chargeText;
    std::string m_discountType;
    FinalTotal m_totals;
    std::optional<std::string> m_typeOfServiceId;
    std::optional<long long> m_locationId;
    std::vector<TableModel> m_tables;
    std::vector<WaiterModel> m_waiters;
    std::optional<long long> m_waiterId;
    std::optional<long long> m_tableId;
    Json m_descriptions = Json::object();
    bool m_printConfirm = false;
    std::string m_transactionNo = "0";
    long long m_contactId;
    std::optional<Json> m_payments;
    AddressSelection m_address;
    std::optional<FinalTotal::Refusal> m_refusal;
};
