#pragma once

#include "helpers/json.h"
#include "model/variation_entry.h"
#include "sale/address_selection.h"
#include "sale/checkout_map.h"
#include "sale/final_total.h"
#include "sale/order_edit.h"
#include "sale/product_add.h"
#include "state/home_widget/sale/checkout_routine.h"
#include "state/home_widget/sale/sale_line.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Settings;
class ShellEvents;

// The sale being rung up on the sales screen: its lines, the values its
// panels share (customer, type of service, the reopened sale's stored
// values, the totals panel's discount, charge, waiter, table, transaction
// number and address) and its totals. The screen's states all work on this one
// object and watch its signals; none of them hands the cart to another.
//
// The lines are records over the cart's line maps (see SaleLine). Every
// edit goes through here, so every change is announced once.
class SaleSession : public QObject {
    Q_OBJECT
public:
    // A new sale (`values` default) or a reopened stored sale's values.
    // `routine` takes the sale's checkout map; the payload routine when empty.
    // `shell` tells the cashier what was refused; the installed one when null.
    explicit SaleSession(OrderEdit values = {}, Settings* settings = nullptr, CheckoutRoutine routine = {},
                         ShellEvents* shell = nullptr, QObject* parent = nullptr);

    // --- Lines
    const std::vector<SaleLine>& lines() const { return m_lines; }
    size_t lineCount() const { return m_lines.size(); }
    // The lines' maps as one cart array, as the checkout maps and the console
    // lines carry it.
    Json cart() const;
    // The setting productAdditionMethod, "incQty" while unset.
    std::string additionMethod() const;
    // Adds a variation under the addition method read now (by
    // Cart::mergeTarget's rule): announces the line appended or merged
    // into, and the totals. While a checkout runs the add is refused (see
    // refusedWhileCheckingOut) and the cart stays as it is.
    // `read` is the caller's catalogue read of the variation: while a line
    // the add inserts is announced it is insertedEntry(), so the line's
    // display need not read the same again.
    void add(const ProductAdd& add, std::optional<VariationEntry> read = std::nullopt);
    const std::optional<VariationEntry>& insertedEntry() const { return m_insertedEntry; }
    // A product on its way into the sale (a code being looked up, a line's
    // read), until the token is let go: a checkout pressed meanwhile waits
    // for it (addsArrived), so the sale it ends holds the item.
    std::shared_ptr<void> addUnderWay();
    bool addsUnderWay() const { return m_addsUnderWay > 0; }
    // The cart panel's edits of a line. Each announces the line once (and
    // the totals when the sum moved), even one that leaves it as it was;
    // an index past the end does nothing.
    void setQuantity(size_t index, double quantity);
    void increment(size_t index);
    // Takes one off while more than one is left.
    void decrement(size_t index);
    void setPrice(size_t index, double price);
    void chooseUnit(size_t index, const UnitModel& unit, double basePrice);
    void applyLineDialog(size_t index, const LineDialog& dialog);
    // Fills in the unit the line shows anyway (its default), announcing
    // nothing: the cashier sees no change.
    void fillDefaultUnit(size_t index, const UnitModel& unit);
    void removeLine(size_t index);

    // --- Totals
    // The sum of the line totals, unrounded; the number of items.
    double subTotal() const { return m_subTotal; }
    double quantity() const;

    // --- Panel values
    // The reopened sale's stored values (a new sale: contact 1, nothing
    // else); its lines are lines(), its cart is left empty.
    const OrderEdit& stored() const { return m_values; }
    bool isReopened() const { return m_values.saleId.has_value(); }
    long long contactId() const { return m_contactId; }
    // The type of service the cashier chose (the stored sale's until then).
    const std::optional<std::string>& serviceId() const { return m_serviceId; }
    void setContact(long long contactId);
    // Any other id (none to "2" included) is a change; the same id is not.
    // A change starts the totals panel's values again (see Panel).
    void setService(std::optional<std::string> serviceId);

    // The totals panel's values. They belong to one type of service: each
    // change of it starts them again from the stored sale's, as the fresh
    // panel the pane then shows expects.
    struct Panel {
        // The type of service the panel works with: the chosen one, or the
        // setting's default once the panel has read it for a sale with none.
        std::optional<std::string> serviceId;
        std::string discountText;         // as typed; "0.0" on a new sale
        std::string discountType;         // "fixed" or "percentage"
        std::string chargeText;           // as typed; "0.0" on a new sale
        std::optional<long long> waiterId;
        std::optional<long long> tableId;
        std::string transactionNo = "0"; // what its field last held
        // Kept across openings of the customer-info dialog.
        AddressSelection address;
    };
    const Panel& panel() const { return m_panel; }
    // The selection the customer-info dialog edits in place.
    AddressSelection& address() { return m_panel.address; }
    // The panel's type of service read from the settings for a sale with
    // none: not a change of the type of service.
    void settleService(std::string serviceId);
    // An edit of an amount recomputes the final total and announces the
    // totals, even when the total stays the same.
    void editDiscount(std::string text);
    void editCharge(std::string text);
    void chooseDiscountType(std::string type);
    void chooseWaiter(long long id);
    void chooseTable(long long id);
    void editTransactionNo(std::string text);
    // The final total, the discount and the charge as read from the panel.
    const FinalTotal& finalTotal() const { return m_finalTotal; }

    // The values every checkout map of this sale is built from, as they
    // stand now: the stored sale's id, the lines, the customer and the
    // panel's values and totals. The location and the descriptions are the
    // panel's own.
    CheckoutMap::PanelValues checkoutValues() const;

    // --- Checkout
    // From a press of "Pay Now" or "Place Order" until the checkout it
    // started has ended; presses meanwhile are refused.
    bool checkoutRunning() const { return m_checkoutRunning; }
    void setCheckoutRunning(bool running);
    // From the hand-off of the map (Confirm, Place Order) until the
    // routine's task has ended: the sale is being stored, printed and
    // posted, and the screen says so.
    bool finishing() const { return m_finishing; }
    // Starts the routine with a finished sale's map, from whichever panel
    // ended the sale: the checkout runs until the routine's task has ended.
    void checkout(Json map);
    // While a checkout runs, whatever would change or end the sale is
    // refused: the cashier is told to wait and true is answered. A line
    // added now would miss the sale being finished and vanish with its
    // screen.
    bool refusedWhileCheckingOut();
    static constexpr const char* waitMessage = "Wait until the last sale is finished.";
    // The routine a totals panel was given in place of the session's own.
    void setCheckoutRoutine(CheckoutRoutine routine);

signals:
    void lineInserted(int index);
    void lineChanged(int index);
    void lineRemoved(int index);
    // The sub total moved, or an amount of the panel was edited.
    void totalsChanged(double subTotal);
    // A waiter or table was chosen.
    void panelChanged();
    void contactChanged(long long contactId);
    void serviceChanged();
    void checkoutRunningChanged(bool running);
    void finishingChanged(bool finishing);
    // No product is on its way any more.
    void addsArrived();

private:
    Settings& settings() const;
    ShellEvents& shell() const;
    void setFinishing(bool finishing);
    double lineSum() const;
    void recomputeTotals();
    void startPanel();
    void recomputeFinalTotal();
    void editLine(size_t index, const std::function<void(SaleLine&)>& edit);

    Settings* m_settings;
    ShellEvents* m_shell;
    CheckoutRoutine m_routine;
    OrderEdit m_values;
    std::vector<SaleLine> m_lines;
    std::optional<VariationEntry> m_insertedEntry;
    long long m_contactId;
    std::optional<std::string> m_serviceId;
    double m_subTotal = 0;
    Panel m_panel;
    FinalTotal m_finalTotal;
    bool m_checkoutRunning = false;
    bool m_finishing = false;
    int m_addsUnderWay = 0;
};
