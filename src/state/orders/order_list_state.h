#pragma once

#include "controller/store_ticket_lookups.h"
#include "helpers/json.h"
#include "model/sell_model.h"
#include "sale/order_edit_map.h"
#include "sale/payment_dialog.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

// What the running orders and the last sales share: the loading flag and the
// error text that replace their list, reopening a sale in the sales screen,
// settling one through the payment dialog, printing one and deleting one.
class OrderListState : public QObject {
    Q_OBJECT
public:
    // Opens the payment dialog for a stored sale; `ended` runs once the
    // dialog closed without handing the sale on, or the sale routine it
    // handed it to has run to its end.
    using PaymentOpener = std::function<void(PaymentDialog::Sale sale, std::function<void()> ended)>;
    // By default the shell's route of this name, ended when that route ends;
    // its argument is arguments(sale).
    static PaymentOpener shellPaymentOpener();
    static constexpr const char* paymentRoute = "FinalPaidModal";

    static constexpr const char* failedToLoad = "Failed to load orders. Please try again.";
    static constexpr const char* failedToProcess = "Failed to process order. Please try again.";

    bool isLoading() const { return m_loading; }
    const std::string& errorText() const { return m_error; }
    // From a quick-pay or bill-modify press until its dialog or sale run ends.
    bool isSettling() const { return m_settling; }
    // Where this list's tickets print.
    TicketPrinter& printer() const { return *m_printer; }

    // Reads the sale again by its local id and replaces this screen with the
    // sales screen opened with its order edit map.
    QCoro::Task<void> openEdit(long long id);

    // Quick pay / bill modify: the payment dialog with the stored sale, not
    // awaited. A press while a previous settlement runs is ignored, so one
    // sale cannot be stored, printed and posted twice.
    void settle(const SellModel& sell);

    // The payment dialog's values for a stored sale.
    static PaymentDialog::Sale settlementOf(const SellModel& sell);
    // Those values as the route's argument, with the dialog's origin.
    static Json arguments(const PaymentDialog::Sale& sale);

    // Deletes through the sale controller and shows its message (green on
    // success, red otherwise); true on success.
    static QCoro::Task<bool> sellDelete(long long id);

    // Prints the sale with the title; a raised print error only reaches the
    // console, so the buttons that print show nothing.
    static QCoro::Task<void> handlePrint(SellModel sell, std::string title,
                                         TicketPrinter& printer = StoreTicketLookups::printer());
    // Prints a stored sale's payload with the customer copy on and no drawer pulse.
    static QCoro::Task<void> printStored(TicketPrinter& printer, Json payload, std::string title);

    // The delete behind the password: the ticket (awaited), then the delete;
    // a raised ticket error deletes nothing and shows red. True when deleted.
    QCoro::Task<bool> deleteWithTicket(SellModel sell, std::string title, bool everyLine);

signals:
    // Loading flag, error text or list changed: the screen draws again.
    void changed();

protected:
    // Without a printer, the saved printers.
    OrderListState(OrderEditMap::Variant variant, PaymentOpener opener, QObject* parent, TicketPrinter* printer);

    void setLoading(bool loading);
    void setError(std::string error);
    // The list's load after a delete (not awaited).
    virtual void reloadAfterDelete() = 0;

    bool m_loading = true;
    std::string m_error;

private:
    static QCoro::Task<void> openEditRun(QPointer<OrderListState> self, long long id);
    static QCoro::Task<bool> deleteRun(QPointer<OrderListState> self, TicketPrinter* printer, SellModel sell,
                                       std::string title, bool everyLine);

    OrderEditMap::Variant m_variant;
    PaymentOpener m_opener;
    TicketPrinter* m_printer;
    bool m_settling = false;
};
