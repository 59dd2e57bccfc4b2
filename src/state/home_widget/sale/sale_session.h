#pragma once

#include "helpers/json.h"
#include "model/variation_entry.h"
#include "sale/checkout_map.h"
#include "sale/order_edit.h"
#include "sale/product_add.h"
#include "state/home_widget/sale/sale_line.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Settings;

// The sale being rung up on the sales screen: its lines, the values its
// panels share (customer, type of service, the reopened sale's stored
// values) and its sub total. The screen's states all work on this one
// object and watch its signals; none of them hands the cart to another.
//
// The lines are records over the cart's line maps (see SaleLine). Every
// edit goes through here, so every change is announced once.
class SaleSession : public QObject {
    Q_OBJECT
public:
    // A new sale (`values` default) or a reopened stored sale's values.
    explicit SaleSession(OrderEdit values = {}, Settings* settings = nullptr, QObject* parent = nullptr);

    // --- Lines
    const std::vector<SaleLine>& lines() const { return m_lines; }
    size_t lineCount() const { return m_lines.size(); }
    // The lines' maps as one cart array, as the checkout maps and the console
    // lines carry it.
    Json cart() const;
    // The setting productAdditionMethod, "incQty" while unset.
    std::string additionMethod() const;
    // Adds a variation under the addition method read now (see Cart::add):
    // announces the line appended or merged into, and the totals.
    // `read` is the caller's catalogue read of the variation: while a line
    // the add inserts is announced it is insertedEntry(), so the line's
    // display need not read the same again.
    void add(const ProductAdd& add, std::optional<VariationEntry> read = std::nullopt);
    const std::optional<VariationEntry>& insertedEntry() const { return m_insertedEntry; }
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
    const std::optional<std::string>& serviceId() const { return m_serviceId; }
    void setContact(long long contactId);
    // Any other id (none to "2" included) is a change; the same id is not.
    void setService(std::optional<std::string> serviceId);

    // The values every checkout map of this sale starts from: the stored
    // sale's id, customer, type of service, discount, charge, waiter and
    // table, and the lines.
    CheckoutMap::PanelValues checkoutValues() const;

    // --- Checkout
    // From a press of "Pay Now" or "Place Order" until the checkout it
    // started has ended; presses meanwhile are ignored.
    bool checkoutRunning() const { return m_checkoutRunning; }
    void setCheckoutRunning(bool running);

signals:
    void lineInserted(int index);
    void lineChanged(int index);
    void lineRemoved(int index);
    void totalsChanged(double subTotal);
    void contactChanged(long long contactId);
    void serviceChanged();
    void checkoutRunningChanged(bool running);

private:
    Settings& settings() const;
    double lineSum() const;
    void recomputeTotals();
    void editLine(size_t index, const std::function<void(SaleLine&)>& edit);

    Settings* m_settings;
    OrderEdit m_values;
    std::vector<SaleLine> m_lines;
    std::optional<VariationEntry> m_insertedEntry;
    long long m_contactId;
    std::optional<std::string> m_serviceId;
    double m_subTotal = 0;
    bool m_checkoutRunning = false;
};
