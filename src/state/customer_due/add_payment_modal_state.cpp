/*
 * Works out what a contact owes, checks a typed amount against it and posts the payment. The due
 * is computed once at construction and prefills the amount field. Loaded payment methods supply
 * the labels, and the chosen label is mapped back to a full record when the request body is built.
 * The network calls hand a guarded pointer to static coroutines, which test it after the wait
 * because the dialog may be destroyed meanwhile.
 */
#include "state/customer_due/add_payment_modal_state.h"

#include "controller/payment_method_controller.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "state/pickers/date_time_picker.h"
#include "state/forms/typed_amount.h"

#include <QString>

#include <stdexcept>

namespace {

double orZero(const std::optional<double>& value) {
    return value.value_or(0.0);
}
double orZero(double value) {
    return value;
}

// Both sides of the due check as the header shows them, to the cent.
double toCents(double value) {
    // Rounding through the text removes binary noise: a due held as 99.99999999999999 and a typed
    // 100 both become 100.00 and compare equal.
    return std::stod(JsonUtil::fixed2(value));
}

} // namespace

// Members initialise in the order the header declares them, and this list depends on it: m_amounts
// reads m_contact, and m_amountText reads m_amounts. Reordering those declarations would read
// unset members.
AddPaymentModalState::AddPaymentModalState(Contact contact, bool isCustomer, PaymentMethodController& methods,
                                           QObject* parent)
    : QObject(parent), m_contact(std::move(contact)), m_isCustomer(isCustomer), m_methodReader(methods),
      m_amounts(amountsOf(m_contact, isCustomer)), m_amountText(JsonUtil::fixed2(m_amounts.due)),
      m_paidOn(Clock::localNow()) {}

// A customer with a sell due of 100 and an opening balance of 50, 20 of it paid, owes 100 + 30 =
// 130. For a supplier the paid part is subtracted here: a purchase due of 200 with 80 paid and the
// same opening balance gives 120 + 30 = 150, and the return due stays 0.
AddPaymentModalState::Amounts AddPaymentModalState::amountsOf(const Contact& c, bool isCustomer) {
    Amounts a;
    a.openingBalance = orZero(c.openingBalance);
    a.openingBalanceDue = orZero(c.openingBalance) - orZero(c.openingBalancePaid);
    if (isCustomer) {
        a.total = orZero(c.totalInvoice);
        a.paid = orZero(c.invoiceReceived);
        a.due = orZero(c.sellDue) + a.openingBalanceDue;
        a.returnDue = orZero(c.sellReturnDue);
    } else {
        a.total = orZero(c.totalPurchase);
        a.paid = orZero(c.purchasePaid);
        a.due = orZero(c.purchaseDue) - orZero(c.purchasePaid) + a.openingBalanceDue;
    }
    return a;
}

QCoro::Task<void> AddPaymentModalState::_loadPaymentMethods() {
    return loadMethods(this, &m_methodReader);
}

QCoro::Task<void> AddPaymentModalState::loadMethods(QPointer<AddPaymentModalState> self,
                                                    PaymentMethodController* reader) {
    self->setLoading(true);
    std::vector<PaymentMethod> kept;
    bool failed = false;
    try {
        const std::optional<long long> location =
            Settings::instance().getInt(SettingsKeys::selectedLocationId);
        std::vector<PaymentMethod> all = co_await reader->getPaymentMethods();
        if (location)
            for (PaymentMethod& method : all)
                if (method.businessLocationId == *location)
                    kept.push_back(std::move(method));
    } catch (const std::exception& e) {
        Log::line(std::string("Error loading payment methods: ") + e.what());
        failed = true;
    }
    if (!self)
        co_return;
    self->m_methods.clear();
    self->m_labels.clear();
    if (failed) {
        self->m_labels = {"Cash"};
        self->m_selectedMethod = "Cash";
    } else {
        self->m_methods = std::move(kept);
        for (const PaymentMethod& method : self->m_methods)
            self->m_labels.push_back(method.label);
        // With no saved location, or no method belonging to it, the earlier selection stays and
        // methodRecord() falls back to its cash record.
        if (!self->m_labels.empty())
            self->m_selectedMethod = self->m_labels.front();
    }
    emit self->methodsChanged();
    self->setLoading(false);
}

QCoro::Task<void> AddPaymentModalState::pickPaidOn() {
    QPointer<AddPaymentModalState> self(this);
    const QDateTime current = m_paidOn.toQDateTime();
    DateTimePicker& picker = DateTimePicker::installed();
    const std::optional<QDate> date =
        co_await picker.pickDate(current.date(), QDate(2020, 1, 1), QDate(2100, 1, 1));
    // The picked date stays local until a time is picked too, so m_paidOn changes once, with both
    // parts.
    if (!self || !date)
        co_return;
    const std::optional<QTime> time = co_await picker.pickTime(current.time());
    if (!self || !time)
        co_return;
    self->m_paidOn =
        DateTime::fromLocal(date->year(), date->month(), date->day(), time->hour(), time->minute());
    emit self->paidOnChanged();
}

double AddPaymentModalState::amountValue() const {
    return ReadRules::decimalNumber(m_amountText).value_or(0.0);
}

std::optional<ScreenOutcome> AddPaymentModalState::_validateAmount() const {
    // Typed text that is no finite number would otherwise read as 0 and be
    // told to be "greater than 0"; an empty field still is.
    const bool blank = m_amountText.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
    if (!blank && !ReadRules::decimalNumber(m_amountText))
        return ScreenOutcome::message(TypedAmount::notANumber, MessageKind::error);
    const double amount = amountValue();
    if (amount <= 0)
        return ScreenOutcome::message("Amount must be greater than 0", MessageKind::error);
    if (toCents(amount) > toCents(m_amounts.due))
        return ScreenOutcome::message("Amount cannot exceed total due", MessageKind::error, 4000);
    return std::nullopt;
}

// Maps the chosen label back to its record; with duplicate labels the first wins. A label that
// isn't in the list, such as the one offered after a failed read, yields a cash record on account
// 1.
PaymentMethod AddPaymentModalState::methodRecord() const {
    for (const PaymentMethod& method : m_methods)
        if (method.label == m_selectedMethod)
            return method;
    PaymentMethod cash;
    cash.name = "Cash";
    cash.label = "Cash";
    cash.accountId = 1;
    cash.businessLocationId = 0;
    return cash;
}

Json AddPaymentModalState::paymentBody() const {
    const PaymentMethod method = methodRecord();
    Json body = Json::object();
    body["contact_id"] = m_contact.id.value_or(0);
    body["amount"] = amountValue();
    body["method"] = QString::fromStdString(method.name).toLower().toStdString();
    body["paid_on"] = m_paidOn.format("yyyy-MM-dd HH:mm:ss");
    body["account_id"] = method.accountId;
    body["note"] = m_note;
    body["type"] = m_isCustomer ? "customer" : "supplier";
    return body;
}

// Not a coroutine itself: the checks run at the call and a refusal comes back as a finished task.
// The lambda takes the outcome as a parameter because the coroutine's frame keeps parameters,
// while a capture would die with the temporary lambda.
QCoro::Task<ScreenOutcome> AddPaymentModalState::_submitPayment() {
    if (m_submitting)
        return []() -> QCoro::Task<ScreenOutcome> { co_return ScreenOutcome::done(); }();
    if (std::optional<ScreenOutcome> refusal = _validateAmount())
        return [](ScreenOutcome outcome) -> QCoro::Task<ScreenOutcome> { co_return outcome; }(*refusal);
    // The body is built before posting starts, so edits made during the wait don't reach this
    // request.
    return submit(this, paymentBody());
}

// The task starts running at the call, so the submitting flag is up before _submitPayment()
// returns and a second press finds it set.
QCoro::Task<ScreenOutcome> AddPaymentModalState::submit(QPointer<AddPaymentModalState> self, Json body) {
    self->setSubmitting(true);
    ScreenOutcome outcome = ScreenOutcome::done();
    bool recorded = false;
    try {
        ContactService service;
        recorded = co_await service.addPaymentForContact(std::move(body));
        outcome = recorded ? ScreenOutcome::message("Payment added successfully", MessageKind::success)
                           : ScreenOutcome::message("Failed to add payment", MessageKind::error);
    } catch (const std::exception& e) {
        outcome = ScreenOutcome::message(std::string("Error: ") + e.what(), MessageKind::error);
    }
    // The outcome is returned even when the dialog is gone. self isn't used after recorded(),
    // since a listener may end the dialog there.
    if (self) {
        self->setSubmitting(false);
        if (recorded)
            emit self->recorded();
    }
    co_return outcome;
}

void AddPaymentModalState::setLoading(bool loading) {
    // m_loading starts as true, so the first load emits nothing until it ends.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void AddPaymentModalState::setSubmitting(bool submitting) {
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged(submitting);
}
