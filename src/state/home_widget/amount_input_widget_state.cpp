/*
 * Runs the totals panel as a thin layer over the sale session: edits go straight to the session,
 * and its signals come back to tell the panel to show the new values. The panel itself keeps the
 * waiter and table lists, the location and the print setting, which start() reads. Both ways of
 * ending a sale first wait for pending adds, then pass startCheckout, which sets the session's
 * running flag, and then either give the session a checkout map or open a dialog. A path that ends
 * without a hand-off has to release that flag.
 */
#include "state/home_widget/amount_input_widget_state.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"
#include "state/home_widget/contact_info_modal_state.h"
#include "state/home_widget/sale/sale_session.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <exception>

namespace {

// A type "1" sale to this contact skips the contact dialog in placeOrder.
constexpr long long walkInContactId = 1;

// Finds where a chosen id stands in a selector's list. No id, id 0 and an id that is not in the
// list, for instance because the list has not arrived yet, give none. With ids 4, 7 and 9 in the
// list, a chosen 7 gives position 1.
template <typename T>
std::optional<size_t> shownEntry(const std::vector<T>& list, std::optional<long long> id) {
    if (!id || *id == 0)
        return std::nullopt;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == *id)
            return i;
    return std::nullopt;
}

} // namespace

AmountInputWidgetState::AmountInputWidgetState(SaleSession& session, Collaborators with, QObject* parent)
    : QObject(parent), m_session(session), m_with(std::move(with)) {
    if (!m_with.reads)
        m_with.reads = SalesReads::controllers();
    if (m_with.routine)
        m_session.setCheckoutRoutine(m_with.routine);
    if (!m_with.lookups)
        m_with.lookups = AddressLookups::service();
    connect(&m_session, &SaleSession::totalsChanged, this, &AmountInputWidgetState::showTotals);
    connect(&m_session, &SaleSession::contactChanged, this, &AmountInputWidgetState::showTotals);
    connect(&m_session, &SaleSession::panelChanged, this, &AmountInputWidgetState::changed);
    // The flag lives in the session, so a checkout begun from another panel of the same sale is
    // reported here too.
    connect(&m_session, &SaleSession::checkoutRunningChanged, this,
            &AmountInputWidgetState::checkoutRunningChanged);
}

bool AmountInputWidgetState::checkoutRunning() const {
    return m_session.checkoutRunning();
}

Settings& AmountInputWidgetState::settings() const {
    return m_with.settings ? *m_with.settings : Settings::instance();
}

ShellEvents& AmountInputWidgetState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

void AmountInputWidgetState::start() {
    // Neither read is awaited: start() goes on at once, and each list appears through its own
    // changed() when it arrives.
    QCoro::connect(fetchTables(), this, [] {});
    QCoro::connect(fetchWaiters(), this, [] {});
    m_locationId = settings().getInt(SettingsKeys::selectedLocationId);
    m_printConfirm = settings().getBool(SettingsKeys::printConfirmAlert, false);
    // A type the sale already has is kept. An empty text counts as set here and is settled later,
    // in startCheckout.
    if (!typeOfServiceId())
        loadSelectedServiceId();
    showTotals();
}

// Holds its own reference to the reads and a guarded pointer to the panel, because the panel may
// be destroyed during the wait; members are touched again only after self is tested. A failed read
// is logged and leaves an empty list.
QCoro::Task<void> AmountInputWidgetState::fetchWaiters() {
    std::shared_ptr<SalesReads> reads = m_with.reads;
    QPointer<AmountInputWidgetState> self(this);
    std::vector<WaiterModel> found;
    try {
        found = co_await reads->getWaiters();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching waiters: ") + e.what());
    }
    if (!self)
        co_return;
    m_waiters = std::move(found);
    emit changed();
}

// Keeps the same guards as fetchWaiters: nothing of the panel is touched after the wait until self
// is tested, and a failure gives an empty list.
QCoro::Task<void> AmountInputWidgetState::fetchTables() {
    std::shared_ptr<SalesReads> reads = m_with.reads;
    QPointer<AmountInputWidgetState> self(this);
    std::vector<TableModel> found;
    try {
        found = co_await reads->getTables();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching tables: ") + e.what());
    }
    if (!self)
        co_return;
    m_tables = std::move(found);
    emit changed();
}

void AmountInputWidgetState::loadSelectedServiceId() {
    m_session.settleService(
        settings().getString(SettingsKeys::selectedServiceId, SettingsKeys::selectedServiceIdDefault));
    emit changed();
}

double AmountInputWidgetState::subTotal() const {
    return m_session.subTotal();
}

const std::string& AmountInputWidgetState::discountText() const {
    return m_session.panel().discountText;
}

const std::string& AmountInputWidgetState::chargeText() const {
    return m_session.panel().chargeText;
}

const std::string& AmountInputWidgetState::discountType() const {
    return m_session.panel().discountType;
}

const FinalTotal& AmountInputWidgetState::totals() const {
    return m_session.finalTotal();
}

const std::optional<std::string>& AmountInputWidgetState::typeOfServiceId() const {
    return m_session.panel().serviceId;
}

std::optional<long long> AmountInputWidgetState::waiterId() const {
    return m_session.panel().waiterId;
}

std::optional<long long> AmountInputWidgetState::tableId() const {
    return m_session.panel().tableId;
}

const std::string& AmountInputWidgetState::transactionNo() const {
    return m_session.panel().transactionNo;
}

long long AmountInputWidgetState::contactId() const {
    return m_session.contactId();
}

size_t AmountInputWidgetState::itemCount() const {
    return m_session.lineCount();
}

double AmountInputWidgetState::quantity() const {
    return m_session.quantity();
}

bool AmountInputWidgetState::showsDiscount() const {
    return !AppGlobals::isHidden("discountOverall");
}

bool AmountInputWidgetState::showsCharge() const {
    return typeOfServiceId() == "1" || typeOfServiceId() == "2";
}

// A type above 3 shows the field: "4" does, "3" does not, and text that is no whole number hides
// it. For these types payNow puts the number into the checkout map itself, without the payment
// dialog.
bool AmountInputWidgetState::showsTransactionNo() const {
    const auto id = ReadRules::wholeNumber(typeOfServiceId().value_or(""));
    return id && *id > 3;
}

bool AmountInputWidgetState::showsWaiter() const {
    return (typeOfServiceId() == "1" || typeOfServiceId() == "3") && !AppGlobals::isHidden("staff");
}

bool AmountInputWidgetState::showsTable() const {
    return typeOfServiceId() == "3" && !AppGlobals::isHidden("table");
}

bool AmountInputWidgetState::showsPayNow() const {
    return !AppGlobals::isHidden("paid");
}

bool AmountInputWidgetState::showsPlaceOrder() const {
    return !AppGlobals::isHidden("placeOrder");
}

std::optional<size_t> AmountInputWidgetState::shownWaiter() const {
    return shownEntry(m_waiters, waiterId());
}

std::optional<size_t> AmountInputWidgetState::shownTable() const {
    return shownEntry(m_tables, tableId());
}

void AmountInputWidgetState::editDiscount(const std::string& text) {
    m_session.editDiscount(text);
}

void AmountInputWidgetState::editCharge(const std::string& text) {
    m_session.editCharge(text);
}

void AmountInputWidgetState::chooseDiscountType(const std::string& type) {
    m_session.chooseDiscountType(type);
}

void AmountInputWidgetState::editTransactionNo(const std::string& text) {
    m_session.editTransactionNo(text);
}

void AmountInputWidgetState::chooseWaiter(long long id) {
    m_session.chooseWaiter(id);
}

void AmountInputWidgetState::chooseTable(long long id) {
    m_session.chooseTable(id);
}

std::optional<FinalTotal::Refusal> AmountInputWidgetState::refusal() const {
    return totals().refusal(discountType());
}

void AmountInputWidgetState::showTotals() {
    emit changed();
    emit finalTotalChanged(QString::fromStdString(JsonUtil::fixed2(totals().finalTotal)));
}

void AmountInputWidgetState::setRunning(bool running) {
    m_session.setCheckoutRunning(running);
}

// The gate both presses go through. True means the running flag is now set and the caller must
// hand the sale on or release the flag. The refusals come before the flag is set, so a refused
// press leaves nothing to undo.
bool AmountInputWidgetState::startCheckout() {
    if (m_session.refusedWhileCheckingOut())
        return false;
    if (itemCount() == 0) {
        shell().showMessage(currentLanguage().getWord("productEmpty"), MessageKind::error, 2000);
        return false;
    }
    // Logged without a message on screen, since the reason already stands under its field.
    if (const std::optional<FinalTotal::Refusal> refused = refusal()) {
        Log::line("❌ Checkout refused: " + refused->message);
        return false;
    }
    setRunning(true);
    // Settled before returning, because both callers choose their path by the type.
    if (!typeOfServiceId() || typeOfServiceId()->empty())
        loadSelectedServiceId();
    return true;
}

// Releases the flag startCheckout set; without this call a closed dialog would leave later presses
// refused.
void AmountInputWidgetState::checkoutDismissed() {
    setRunning(false);
}

// Adds the location and descriptions kept by this panel to the session's values. The result is a
// snapshot, so take it after the waits, not before them.
CheckoutMap::PanelValues AmountInputWidgetState::panelValues() const {
    CheckoutMap::PanelValues values = m_session.checkoutValues();
    values.locationId = m_locationId;
    values.descriptions = m_descriptions;
    return values;
}

// Unpacks one panelValues snapshot for the dialog. A missing sale id or type becomes empty text,
// and the payments are taken from the session's stored sale.
PaymentDialog::Sale AmountInputWidgetState::paymentSale() const {
    const CheckoutMap::PanelValues values = panelValues();
    PaymentDialog::Sale sale;
    sale.saleId = values.saleId.value_or("");
    sale.finalTotal = FinalTotal::twoDecimals(values.finalTotal);
    sale.discount = values.appliedDiscount;
    sale.discountType = values.discountType;
    sale.serviceCharge = values.serviceCharge;
    sale.cart = values.cart;
    sale.typeOfServiceId = values.typeOfServiceId.value_or("");
    sale.contactId = values.contactId;
    sale.charge = values.serviceCharge;
    sale.waiterId = values.waiterId;
    sale.tableId = values.tableId;
    sale.payments = m_session.stored().payments;
    sale.descriptions = values.descriptions;
    return sale;
}

FinalPaidModalState::Collaborators AmountInputWidgetState::paymentDialogCollaborators() const {
    FinalPaidModalState::Collaborators with;
    with.settings = m_with.settings;
    with.session = &m_session;
    return with;
}

QCoro::Task<bool> AmountInputWidgetState::addsArrived() {
    QPointer<AmountInputWidgetState> self(this);
    // Tested again after each signal, as further adds may be under way by then. Self has to be
    // checked before the loop goes round, because the condition reads a member.
    while (m_session.addsUnderWay()) {
        co_await qCoro(&m_session, &SaleSession::addsArrived);
        if (!self)
            co_return false;
    }
    co_return true;
}

// Types 1, 2 and 3 go to the payment dialog with the running flag still set; other types are
// checked out here from a map.
QCoro::Task<void> AmountInputWidgetState::payNow() {
    // Awaited on a line of its own: GCC mishandles a co_await inside a condition.
    const bool arrived = co_await addsArrived();
    if (!arrived || !startCheckout())
        co_return;
    const std::string id = typeOfServiceId().value_or("");
    if (id == "1" || id == "2" || id == "3") {
        emit paymentDialogRequested();
        co_return;
    }
    QPointer<AmountInputWidgetState> self(this);
    bool printInvoice = true;
    // Without the setting or without a question to ask, the invoice is printed. The flag stays set
    // while the question is open, so a second press is refused.
    if (m_printConfirm && m_with.askPrint) {
        printInvoice = co_await m_with.askPrint();
        if (!self)
            co_return;
    }
    std::optional<Json> map = CheckoutMap::payNowCustom(panelValues(), transactionNo(), printInvoice);
    // Without a map nothing is handed to the session, so the flag must be released here.
    if (!map) {
        Log::line("❌ No payment method for type of service \"" + id + "\"");
        setRunning(false);
        co_return;
    }
    m_session.checkout(std::move(*map));
}

// Type "1" for contact 25 goes through the contact dialog first; type "1" for contact 1, or type
// "3" for contact 25, is checked out directly.
QCoro::Task<void> AmountInputWidgetState::placeOrder() {
    // Awaited on a line of its own: GCC mishandles a co_await inside a condition.
    const bool arrived = co_await addsArrived();
    if (!arrived || !startCheckout())
        co_return;
    if (typeOfServiceId() == "1" && contactId() != walkInContactId) {
        co_await openContactInfo();
        co_return;
    }
    m_session.checkout(CheckoutMap::placeOrder(panelValues()));
    Log::line("Order placed and invoice confirmed!");
}

// Entered with the running flag set, so a failed read and an unknown contact both show a message
// and release it. On success the flag stays set while the dialog is open.
QCoro::Task<void> AmountInputWidgetState::openContactInfo() {
    std::shared_ptr<SalesReads> reads = m_with.reads;
    const long long contactId = this->contactId();
    QPointer<AmountInputWidgetState> self(this);
    std::vector<Contact> found;
    std::string error;
    try {
        found = co_await reads->getContacts(contactId, std::nullopt);
    } catch (const std::exception& e) {
        // Kept for after the catch, so that self is tested before the shell and the session are
        // used.
        error = e.what();
    }
    if (!self)
        co_return;
    if (!error.empty()) {
        Log::line("❌ Error reading the contact: " + error);
        shell().showMessage(error, MessageKind::error);
        setRunning(false);
        co_return;
    }
    if (found.empty()) {
        shell().showMessage("Contact not found.", MessageKind::information);
        setRunning(false);
        co_return;
    }
    // The panel is the modal's parent, so the modal is deleted with it at the latest.
    auto* modal = new ContactInfoModalState(
        found.front(), m_session, ContactInfoModalState::Collaborators{reads, m_with.lookups, m_with.shell},
        this);
    connect(modal, &ContactInfoModalState::placed, this, &AmountInputWidgetState::placeWithShipping);
    // Panel and modal can both go while the pre-fill waits; both are tested so that the signal
    // never carries a dangling pointer.
    QPointer<ContactInfoModalState> opened(modal);
    co_await modal->prefill();
    if (!self || !opened)
        co_return;
    emit contactInfoRequested(modal);
}

// Ends the checkout that placeOrder began. The flag is still set from that press, so startCheckout
// is not called again: it would refuse.
void AmountInputWidgetState::placeWithShipping(const std::string& details, const std::string& address) {
    m_session.checkout(CheckoutMap::placeOrderWithShipping(panelValues(), details, address));
}

void AmountInputWidgetState::clear() {
    // The checkout opens the next sale's screen at its end, over whatever
    // sale a fresh screen would have started by then.
    if (m_session.refusedWhileCheckingOut())
        return;
    shell().replaceWith({RouteNames::homeScreen, nullptr});
}
