/*
 * Holds the payment as two field texts and a method, and derives the change from them. The
 * constructor fills the fields from the final total or from stored payments; each later action
 * that alters the method or a field ends in calculateChange(), so the change follows. refusal()
 * and walkInUnderpays() only test this state. checkoutMap() copies it out without testing, so both
 * tests have to come before it.
 */
#include "sale/payment_dialog.h"

#include "helpers/log.h"
#include "model/read_rules.h"
#include "sale/final_total.h"
#include "sale/payment_calculations.h"

namespace {

// Empty and unreadable texts both count as 0 here, so the arithmetic can go on while the cashier
// is typing. refusal() has to look at the text itself to tell the two apart.
double fieldValue(const std::string& text) {
    return ReadRules::decimalNumber(text).value_or(0);
}

Json orNull(const std::optional<long long>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A stored amount may be a number or a text; a missing or unreadable one counts as 0.
double paymentAmount(const Json& payment) {
    const Json* amount = ReadRules::presentIfObject(payment, "amount");
    if (!amount)
        return 0;
    if (amount->is_number())
        return amount->get<double>();
    return ReadRules::decimalNumber(ReadRules::textForm(amount)).value_or(0);
}

} // namespace

const std::array<const char*, 16>& PaymentDialog::keypadKeys() {
    // Four keys to a row, the last being a sum that pressKey() adds. A key with several characters
    // needs its own case there, or it would be appended to the amount as text.
    static const std::array<const char*, 16> keys = {"1", "2", "3", "10",  "4", "5", "6",      "50",
                                                     "7", "8", "9", "100", ".", "0", clearKey, "500"};
    return keys;
}

PaymentDialog::PaymentDialog(Sale sale) : m_sale(std::move(sale)) {
    m_amount = JsonUtil::numberText(m_sale.finalTotal);
    m_card = "0.0";
    // Comes last because it replaces the defaults set above. An empty list leaves them in place.
    if (m_sale.payments && m_sale.payments->is_array() && !m_sale.payments->empty())
        takeOverPayments(*m_sale.payments);
}

// Collects the amounts first and picks the method after the loop, because cash and card may come
// in either order and only both together make the combined method. Of two payments with the same
// method the later amount counts. Entries without a text as method are skipped.
void PaymentDialog::takeOverPayments(const Json& payments) {
    std::optional<double> cashAmount;
    std::optional<double> cardAmount;
    for (const Json& payment : payments) {
        const Json* method = ReadRules::presentIfObject(payment, "method");
        if (!method || !method->is_string())
            continue;
        const std::string name = method->get<std::string>();
        if (name == "cash") {
            cashAmount = paymentAmount(payment);
            Log::line("💵 Stored cash payment: " + JsonUtil::numberText(*cashAmount));
        } else if (name == "card") {
            cardAmount = paymentAmount(payment);
            // A test for the beginning of the name, so each method starting this way is taken over
            // under its full name. The amount field keeps the final total, and a cash or card
            // payment in the same list overrides the method below.
            Log::line("💳 Stored card payment: " + JsonUtil::numberText(*cardAmount));
        } else if (name.rfind("custom_pay", 0) == 0) {
            m_method = name;
            Log::line("🏷️ Stored payment method: " + name);
        }
    }
    if (cashAmount && cardAmount) {
        m_method = cashAndCard;
        m_amount = JsonUtil::numberText(*cashAmount);
        m_card = JsonUtil::numberText(*cardAmount);
    } else if (cashAmount) {
        m_method = cash;
        m_amount = JsonUtil::numberText(*cashAmount);
        m_card = "0.0";
    } else if (cardAmount) {
        m_method = card;
        m_amount = JsonUtil::numberText(*cardAmount);
        m_card = "0.0";
    }
}

void PaymentDialog::chooseMethod(const std::string& method) {
    m_method = method;
    // The change handed on must be that of the method it is handed on with:
    // a negative Cash + Card change kept under "Cash" would book more cash
    // than was taken.
    calculateChange();
}

void PaymentDialog::chooseReward() {
    if (m_method == reward)
        return;
    m_method = reward;
    // Must run before the total is set to 0: a total of 80 becomes a fixed discount of 80.
    m_sale.discount = m_sale.finalTotal;
    m_sale.discountType = "fixed";
    m_sale.finalTotal = 0;
    m_amount = "0.00";
    // A change left from an earlier amount would be booked as a negative payment.
    calculateChange();
}

void PaymentDialog::fullPayment() {
    m_amount = JsonUtil::numberText(m_sale.finalTotal);
    m_card = "0.0";
    calculateChange();
}

void PaymentDialog::fullDue() {
    m_amount = "0";
    m_card = "0.0";
    calculateChange();
}

// In the combined method a total of 100 and a typed 30 put "70.00" in the card field. Typing 120
// puts "-20.00" there, which refusal() then turns down as out of range.
void PaymentDialog::typeAmount(std::string text) {
    m_amount = std::move(text);
    if (m_method == cashAndCard)
        m_card = JsonUtil::fixed2(m_sale.finalTotal - amountValue());
    calculateChange();
}

void PaymentDialog::typeCard(std::string text) {
    m_card = std::move(text);
    // Mirrors typeAmount(). Only the field not being typed in is rewritten, so the cashier's own
    // text is never reformatted under their hands.
    if (m_method == cashAndCard)
        m_amount = JsonUtil::fixed2(m_sale.finalTotal - cardValue());
    calculateChange();
}

void PaymentDialog::pressKey(std::string_view key) {
    if (key == clearKey) {
        m_amount.clear();
        m_card.clear();
    } else if (key == "10" || key == "50" || key == "100" || key == "500") {
        // Sums are added to the value while other keys extend the text: from "20", the key 50
        // leads to 70, but the key 5 leads to "205".
        m_amount = JsonUtil::numberText(amountValue() + fieldValue(std::string(key)));
    } else {
        m_amount += key;
    }
    calculateChange();
}

bool PaymentDialog::walkInUnderpays() const {
    if (m_sale.contactId != walkInContactId)
        return false;
    // The card field keeps its text when the method changes, so it counts
    // only where it is part of the payment.
    const double paid = m_method == cashAndCard ? amountValue() + cardValue() : amountValue();
    return paid < m_sale.finalTotal;
}

std::optional<std::string> PaymentDialog::refusal() const {
    // Whoever opened the dialog, a sale the totals panel would refuse is
    // refused here too (a stored order may carry a negative total).
    FinalTotal totals;
    // The fields are set directly instead of through compute(), because the sale already carries
    // finished figures and must be judged on exactly these, without a second discount or rounding.
    totals.finalTotal = m_sale.finalTotal;
    totals.appliedDiscount = m_sale.discount;
    totals.serviceCharge = m_sale.serviceCharge;
    if (const std::optional<FinalTotal::Refusal> refused = totals.refusal(m_sale.discountType))
        return refused->message;
    // Text left in the card field must not block a payment by another method.
    const bool cardCounts = m_method == cashAndCard;
    // Read as 0 for the change shown, but handed on "1,500" would be booked
    // as nothing received.
    if (FinalTotal::outOfRange(amountValue()) || ReadRules::isUnreadableNumber(m_amount) ||
        (cardCounts && (FinalTotal::outOfRange(cardValue()) || ReadRules::isUnreadableNumber(m_card))))
        return std::string("Enter a payment between 0 and 10,000,000.");
    return std::nullopt;
}

// Both received amounts go out as the texts in the fields, while the change goes out as a number.
// Ids that are not set become null, so their keys are present in each map.
Json PaymentDialog::checkoutMap(std::optional<long long> locationId, bool printInvoice) const {
    Json map = Json::object();
    map["sellId"] = m_sale.saleId;
    map["finalTotal"] = m_sale.finalTotal;
    map["discount"] = m_sale.discount;
    map["discountType"] = m_sale.discountType;
    map["serviceCharge"] = m_sale.serviceCharge;
    map["selectedVariations"] = m_sale.cart;
    map["selectedServiceId"] = m_sale.typeOfServiceId;
    map["amountReceived"] = m_amount;
    map["cardAmountReceived"] = m_card;
    map["change"] = m_change;
    map["paymentMethod"] = m_method;
    map["locationId"] = orNull(locationId);
    map["isFrom"] = "paid";
    map["status"] = "final";
    map["contact_id"] = m_sale.contactId;
    map["charge"] = m_sale.charge;
    map["waiter_id"] = orNull(m_sale.waiterId);
    map["table_id"] = orNull(m_sale.tableId);
    map["descriptions"] = m_sale.descriptions;
    map["print_invoice"] = printInvoice;
    return map;
}

// Works back from the final total: with 90 to pay, a fixed discount of 20 and a service charge of
// 10, this gives 100.
double PaymentDialog::amountReceivable() const {
    return m_sale.finalTotal + m_sale.discount - m_sale.serviceCharge;
}

// The combined method keeps the sign: 50 in cash and 30 by card against 100 give -20, the part
// still open. Other methods stop at 0.
void PaymentDialog::calculateChange() {
    if (m_method == cashAndCard)
        m_change = amountValue() + cardValue() - m_sale.finalTotal;
    else
        m_change = PaymentCalculations::calculateChange(m_amount, m_sale.finalTotal);
}

double PaymentDialog::amountValue() const {
    return fieldValue(m_amount);
}

double PaymentDialog::cardValue() const {
    return fieldValue(m_card);
}
