#include "state/home_widget/amount_input_widget_state.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "state/home_widget/contact_info_modal_state.h"
#include "state/home_widget/sale/sale_session.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QPointer>

#include <exception>

namespace {

constexpr long long walkInContactId = 1;

std::string startText(const std::optional<double>& value) {
    return value ? JsonUtil::numberText(*value) : std::string("0.0");
}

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

AmountInputWidgetState::AmountInputWidgetState(SaleSession& session, Values values, Collaborators with,
                                               QObject* parent)
    : QObject(parent), m_session(session), m_with(std::move(with)), m_subTotal(values.subTotal),
      m_saleId(std::move(values.saleId)), m_discountText(startText(values.initialDiscount)),
      m_chargeText(startText(values.initialCharge)), m_discountType(values.discountType.value_or("fixed")),
      m_typeOfServiceId(std::move(values.typeOfServiceId)), m_waiterId(values.waiterId),
      m_tableId(values.tableId), m_contactId(values.contactId), m_payments(std::move(values.payments)) {
    if (!m_with.reads)
        m_with.reads = SalesReads::controllers();
    if (!m_with.routine)
        m_with.routine = CheckoutRoutines::payload();
    if (!m_with.lookups)
        m_with.lookups = AddressLookups::service();
    m_totals.finalTotal = m_subTotal;
    const auto follow = [this]() { update(m_session.subTotal(), m_session.contactId()); };
    connect(&m_session, &SaleSession::totalsChanged, this, follow);
    connect(&m_session, &SaleSession::contactChanged, this, follow);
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
    QCoro::connect(fetchTables(), this, [] {});
    QCoro::connect(fetchWaiters(), this, [] {});
    m_locationId = settings().getInt(SettingsKeys::selectedLocationId);
    m_printConfirm = settings().getBool(SettingsKeys::printConfirmAlert, false);
    if (!m_typeOfServiceId)
        loadSelectedServiceId();
    applyCalculations();
}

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
    m_typeOfServiceId =
        settings().getString(SettingsKeys::selectedServiceId, SettingsKeys::selectedServiceIdDefault);
    emit changed();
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
    return m_typeOfServiceId == "1" || m_typeOfServiceId == "2";
}

bool AmountInputWidgetState::showsTransactionNo() const {
    const auto id = ReadRules::wholeNumber(m_typeOfServiceId.value_or(""));
    return id && *id > 3;
}

bool AmountInputWidgetState::showsWaiter() const {
    return (m_typeOfServiceId == "1" || m_typeOfServiceId == "3") && !AppGlobals::isHidden("staff");
}

bool AmountInputWidgetState::showsTable() const {
    return m_typeOfServiceId == "3" && !AppGlobals::isHidden("table");
}

bool AmountInputWidgetState::showsPayNow() const {
    return !AppGlobals::isHidden("paid");
}

bool AmountInputWidgetState::showsPlaceOrder() const {
    return !AppGlobals::isHidden("placeOrder");
}

std::optional<size_t> AmountInputWidgetState::shownWaiter() const {
    return shownEntry(m_waiters, m_waiterId);
}

std::optional<size_t> AmountInputWidgetState::shownTable() const {
    return shownEntry(m_tables, m_tableId);
}

void AmountInputWidgetState::editDiscount(const std::string& text) {
    m_discountText = text;
    applyCalculations();
}

void AmountInputWidgetState::editCharge(const std::string& text) {
    m_chargeText = text;
    applyCalculations();
}

void AmountInputWidgetState::chooseDiscountType(const std::string& type) {
    m_discountType = type;
    applyCalculations();
}

void AmountInputWidgetState::editTransactionNo(const std::string& text) {
    m_transactionNo = text;
}

void AmountInputWidgetState::chooseWaiter(long long id) {
    m_waiterId = id;
    emit changed();
}

void AmountInputWidgetState::chooseTable(long long id) {
    m_tableId = id;
    emit changed();
}

void AmountInputWidgetState::update(double subTotal, long long contactId) {
    m_subTotal = subTotal;
    m_contactId = contactId;
    applyCalculations();
}

void AmountInputWidgetState::applyCalculations() {
    // Fields that are not shown keep their starting text and still count.
    m_totals = FinalTotal::compute(m_subTotal, m_discountText, m_discountType, m_chargeText);
    if (m_refusal && !m_totals.refusal(m_discountType))
        m_refusal.reset();
    emit changed();
    emit finalTotalChanged(QString::fromStdString(JsonUtil::fixed2(m_totals.finalTotal)));
}

void AmountInputWidgetState::setRunning(bool running) {
    m_session.setCheckoutRunning(running);
}

bool AmountInputWidgetState::startCheckout() {
    if (m_session.checkoutRunning())
        return false;
    if (itemCount() == 0) {
        shell().showMessage(currentLanguage().getWord("productEmpty"), MessageKind::error, 2000);
        return false;
    }
    m_refusal = m_totals.refusal(m_discountType);
    if (m_refusal) {
        Log::line("❌ Checkout refused: " + m_refusal->message);
        emit changed();
        return false;
    }
    setRunning(true);
    if (!m_typeOfServiceId || m_typeOfServiceId->empty())
        loadSelectedServiceId();
    return true;
}

void AmountInputWidgetState::checkoutDismissed() {
    setRunning(false);
}

void AmountInputWidgetState::watchCheckout(QCoro::Task<void> started) {
    setRunning(true);
    // The flag is freed even when this panel is gone by then (replaced by
    // the panel of another type of service).
    QPointer<SaleSession> session(&m_session);
    started.then([session]() {
        if (session)
            session->setCheckoutRunning(false);
    });
}

void AmountInputWidgetState::handOff(Json map) {
    watchCheckout(m_with.routine(std::move(map)));
}

CheckoutMap::PanelValues AmountInputWidgetState::panelValues() const {
    CheckoutMap::PanelValues values;
    values.saleId = m_saleId;
    values.finalTotal = m_totals.finalTotal;
    values.appliedDiscount = m_totals.appliedDiscount;
    values.discountType = m_discountType;
    values.serviceCharge = m_totals.serviceCharge;
    values.cart = m_session.cart();
    values.typeOfServiceId = m_typeOfServiceId;
    values.locationId = m_locationId;
    values.contactId = m_contactId;
    values.waiterId = m_waiterId;
    values.tableId = m_tableId;
    values.descriptions = m_descriptions;
    return values;
}

PaymentDialog::Sale AmountInputWidgetState::paymentSale() const {
    PaymentDialog::Sale sale;
    sale.saleId = m_saleId.value_or("");
    sale.finalTotal = FinalTotal::twoDecimals(m_totals.finalTotal);
    sale.discount = m_totals.appliedDiscount;
    sale.discountType = m_discountType;
    sale.serviceCharge = m_totals.serviceCharge;
    sale.cart = m_session.cart();
    sale.typeOfServiceId = m_typeOfServiceId.value_or("");
    sale.contactId = m_contactId;
    sale.charge = m_totals.serviceCharge;
    sale.waiterId = m_waiterId;
    sale.tableId = m_tableId;
    sale.payments = m_payments;
    sale.descriptions = m_descriptions;
    return sale;
}

QCoro::Task<void> AmountInputWidgetState::payNow() {
    if (!startCheckout())
        co_return;
    const std::string id = m_typeOfServiceId.value_or("");
    if (id == "1" || id == "2" || id == "3") {
        emit paymentDialogRequested();
        co_return;
    }
    QPointer<AmountInputWidgetState> self(this);
    bool printInvoice = true;
    if (m_printConfirm && m_with.askPrint) {
        printInvoice = co_await m_with.askPrint();
        if (!self)
            co_return;
    }
    std::optional<Json> map = CheckoutMap::payNowCustom(panelValues(), m_transactionNo, printInvoice);
    if (!map) {
        Log::line("❌ No payment method for type of service \"" + id + "\"");
        setRunning(false);
        co_return;
    }
    handOff(std::move(*map));
}

QCoro::Task<void> AmountInputWidgetState::placeOrder() {
    if (!startCheckout())
        co_return;
    if (m_typeOfServiceId == "1" && m_contactId != walkInContactId) {
        co_await openContactInfo();
        co_return;
    }
    handOff(CheckoutMap::placeOrder(panelValues()));
    Log::line("Order placed and invoice confirmed!");
}

QCoro::Task<void> AmountInputWidgetState::openContactInfo() {
    std::shared_ptr<SalesReads> reads = m_with.reads;
    const long long contactId = m_contactId;
    QPointer<AmountInputWidgetState> self(this);
    std::vector<Contact> found;
    std::string error;
    try {
        found = co_await reads->getContacts(contactId, std::nullopt);
    } catch (const std::exception& e) {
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
    auto* modal = new ContactInfoModalState(
        found.front(), *this, ContactInfoModalState::Collaborators{reads, m_with.lookups, m_with.shell},
        this);
    QPointer<ContactInfoModalState> opened(modal);
    co_await modal->prefill();
    if (!self || !opened)
        co_return;
    emit contactInfoRequested(modal);
}

void AmountInputWidgetState::clear() {
    shell().replaceWith({RouteNames::homeScreen, nullptr});
}
