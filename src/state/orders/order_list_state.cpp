/*
 * Runs the actions that the order lists have in common, each against a stored sale. Editing reads
 * the sale again, turns it into an edit map and replaces the screen; settling turns the sale it
 * was given into payment values and passes them to the opener. Printing completes the payload's
 * received amounts first, and deleting prints a ticket before it asks the controller to delete.
 * The coroutines that need the page are static and hold it through a QPointer, so work already
 * started can finish after the page is gone. Loading flag and error text reach the screen through
 * the changed signal.
 */
#include "state/orders/order_list_state.h"

#include "controller/sell_controller.h"
#include "helpers/log.h"
#include "controller/order_print_payload.h"
#include "controller/received_amounts.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

// An empty opener or a null printer selects the shell route or the store's printer. The printer is
// only borrowed: it is not deleted here and has to outlive the page and any delete still running.
OrderListState::OrderListState(OrderEditMap::Variant variant, PaymentOpener opener, QObject* parent,
                               TicketPrinter* printer)
    : QObject(parent), m_variant(variant), m_opener(opener ? std::move(opener) : shellPaymentOpener()),
      m_printer(printer ? printer : &StoreTicketLookups::printer()) {}

OrderListState::PaymentOpener OrderListState::shellPaymentOpener() {
    return [](PaymentDialog::Sale sale, std::function<void()> ended) {
        ShellEvents::installed().goTo(Route{paymentRoute, arguments(sale), {}}, std::move(ended));
    };
}

void OrderListState::setLoading(bool loading) {
    m_loading = loading;
    emit changed();
}

void OrderListState::setError(std::string error) {
    m_error = std::move(error);
    emit changed();
}

QCoro::Task<void> OrderListState::openEdit(long long id) {
    return openEditRun(QPointer<OrderListState>(this), id);
}

QCoro::Task<void> OrderListState::openEditRun(QPointer<OrderListState> self, long long id) {
    Log::line("openEdit called with orderId: " + std::to_string(id));
    // The flag is assigned directly because setError emits the change, so one redraw shows both
    // the loading state and the cleared error. The failure branches below use the same order.
    self->m_loading = true;
    self->setError({});
    // Copied before the await so that the edit map can be built without reading the page
    // afterwards.
    const OrderEditMap::Variant variant = self->m_variant;
    try {
        SellController sells;
        const std::vector<SellModel> found = co_await sells.getSells(id);
        if (found.empty()) {
            Log::line("No orders found for orderId: " + std::to_string(id));
            if (self) {
                self->m_loading = false;
                self->setError("No orders found.");
            }
            co_return;
        }
        const Json map = OrderEditMap::build(found.front(), variant);
        Log::line("✅ Transformed Order: " + map.dump());
        if (self)
            self->setLoading(false);
        ShellEvents::installed().replaceWith(Route{RouteNames::homeScreen, map, {}});
    } catch (const std::exception& e) {
        Log::line("❌ Error fetching orders: " + JsonUtil::exceptionText(e));
        if (self) {
            self->m_loading = false;
            self->setError(failedToLoad);
        }
    }
}

// Pure conversion that leaves the sale unchanged. The number parsing in it can throw, which is why
// settle calls it inside its try block.
PaymentDialog::Sale OrderListState::settlementOf(const SellModel& sell) {
    PaymentDialog::Sale sale;
    sale.saleId = sell.id ? std::to_string(*sell.id) : std::string();
    sale.finalTotal = std::stod(JsonUtil::fixed2(sell.finalTotal));
    sale.discount = sell.discountAmount;
    sale.discountType = sell.discountType;
    // The dialog has one service charge, so both stored charges are added: shipping 2.00 and
    // packing 0.50 give 2.50.
    sale.serviceCharge = sell.shippingCharge + sell.packingCharge;
    sale.cart = Json::array();
    for (const ProductSellModel& line : sell.products) {
        Json cart = Json::object();
        cart["variationId"] = line.variationId;
        cart["price"] = line.unitPriceIncTax;
        cart["quantity"] = line.quantity;
        sale.cart.push_back(std::move(cart));
    }
    sale.typeOfServiceId = std::to_string(sell.typesOfServiceId);
    sale.contactId = sell.contactId;
    const Json charge = OrderEditMap::charge(sell);
    // The dialog's charge is a plain number, so a null charge becomes 0 here, and arguments()
    // turns 0 back into null for the route. A stored charge of zero therefore also arrives there
    // as null.
    sale.charge = charge.is_null() ? 0 : charge.get<double>();
    sale.tableId = sell.resTableId;
    sale.waiterId = sell.resWaiterId;
    Json payments = Json::array();
    for (const PaymentModel& payment : sell.payments)
        payments.push_back(payment.toJson());
    sale.payments = std::move(payments);
    sale.descriptions = Json::object();
    return sale;
}

Json OrderListState::arguments(const PaymentDialog::Sale& sale) {
    Json out = Json::object();
    out["charge"] = sale.charge != 0 ? Json(sale.charge) : Json(nullptr);
    out["contact_id"] = sale.contactId;
    out["descriptions"] = sale.descriptions;
    out["discount_type"] = sale.discountType;
    // A sale whose payments were not set still sends an array, an empty one, so the route's
    // argument has the same shape either way.
    out["payments"] = sale.payments.value_or(Json::array());
    out["discount"] = sale.discount;
    out["final_total"] = sale.finalTotal;
    out["service_charge"] = sale.serviceCharge;
    out["types_of_service_id"] = sale.typeOfServiceId;
    out["cart"] = sale.cart;
    out["sell_id"] = sale.saleId;
    out["table_id"] = JsonUtil::orNull(sale.tableId);
    out["waiter_id"] = JsonUtil::orNull(sale.waiterId);
    out["isFrom"] = "paid";
    return out;
}

void OrderListState::settle(const SellModel& sell) {
    if (m_settling)
        return;
    Log::line("Fetching order for orderId: " + (sell.id ? std::to_string(*sell.id) : std::string()));
    m_loading = true;
    setError({});
    try {
        PaymentDialog::Sale sale = settlementOf(sell);
        // Set only after the conversion succeeded and before the opener is called. An opener that
        // ends at once clears the flag inside the call; setting it afterwards would leave every
        // later press ignored.
        m_settling = true;
        QPointer<OrderListState> self(this);
        // The callback may run long after this method returned, so it holds a QPointer and does
        // nothing when the page no longer exists.
        m_opener(std::move(sale), [self] {
            if (self)
                self->m_settling = false;
        });
        // Loading ends as soon as the opener returns, while the settling flag stays set until the
        // callback runs. The list is thus shown again with further settlements still held back.
        setLoading(false);
    } catch (const std::exception& e) {
        Log::line("❌ Error processing the order: " + JsonUtil::exceptionText(e));
        // Also covers an opener that throws: its callback may never come, so the flag is released
        // here to let the next press through.
        m_settling = false;
        m_loading = false;
        setError(failedToProcess);
    }
}

QCoro::Task<bool> OrderListState::sellDelete(long long id) {
    SellController sells;
    const Json answer = co_await sells.deleteSell(id);
    // Only a text message is taken from the answer. When it is missing or of another type, the
    // pointer stays null and a fixed text is shown for the outcome.
    const Json* message = answer.is_object() && answer.contains("message") && answer["message"].is_string()
                              ? &answer["message"]
                              : nullptr;
    // Success needs an object whose status is exactly "success"; a missing status compares as null
    // and counts as a failure.
    if (answer.is_object() && answer.value("status", Json()) == "success") {
        ShellEvents::installed().showMessage(
            message ? message->get<std::string>() : "✅ Sell deleted successfully.", MessageKind::success);
        co_return true;
    }
    ShellEvents::installed().showMessage(message ? message->get<std::string>() : "❌ Failed to delete sell.",
                                         MessageKind::error);
    co_return false;
}

QCoro::Task<void> OrderListState::printStored(TicketPrinter& printer, Json payload, std::string title) {
    // A stored sale's payments carry no amount received; what they paid is
    // what was received. Printing it again takes no money: the drawer stays shut.
    co_await printer.print(ReceivedAmounts::fill(std::move(payload)), true, false, Json::array(), std::move(title),
                           DrawerPulse::none);
}

QCoro::Task<void> OrderListState::handlePrint(SellModel sell, std::string title, TicketPrinter& printer) {
    try {
        co_await printStored(printer, co_await OrderPrintPayload::forPrint(std::move(sell)), std::move(title));
    } catch (const std::exception& e) {
        Log::line("❌ Error printing the order: " + JsonUtil::exceptionText(e));
    }
}

QCoro::Task<bool> OrderListState::deleteWithTicket(SellModel sell, std::string title, bool everyLine) {
    return deleteRun(QPointer<OrderListState>(this), m_printer, std::move(sell), std::move(title), everyLine);
}

// Takes the printer beside the page pointer because the ticket and the delete go on without the
// page; only the reload at the end needs it.
QCoro::Task<bool> OrderListState::deleteRun(QPointer<OrderListState> self, TicketPrinter* printer, SellModel sell,
                                            std::string title, bool everyLine) {
    // Read first, since the sale is moved into the payload call below and must not be used after
    // that.
    const long long id = sell.id.value_or(0);
    try {
        Json payload;
        if (everyLine)
            payload = co_await OrderPrintPayload::forDeleteTicket(std::move(sell));
        else
            payload = co_await OrderPrintPayload::forPrint(std::move(sell));
        co_await printStored(*printer, std::move(payload), std::move(title));
    } catch (const std::exception& e) {
        const std::string error = JsonUtil::exceptionText(e);
        Log::line("❌ Error printing the delete ticket: " + error);
        ShellEvents::installed().showMessage(error, MessageKind::error);
        co_return false;
    }
    const bool deleted = co_await sellDelete(id);
    // The reload is skipped when the page has gone, but the caller still learns that the sale was
    // deleted.
    if (deleted && self)
        self->reloadAfterDelete();
    co_return deleted;
}
