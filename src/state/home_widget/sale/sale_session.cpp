/*
 * Holds the state of one sale and announces its changes by signals. A line edit changes the line's
 * map, announces the line, then sums all lines again; only a moved sum leads to a new final total
 * and totalsChanged. Edits of panel amounts skip the sum and go straight to the final total.
 * checkoutValues gathers the current state for a checkout map, and checkout hands a finished map
 * to the routine, with two flags marking the time until its task ends.
 */
#include "state/home_widget/sale/sale_session.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale/cart.h"
#include "shell/shell_events.h"

#include <QPointer>

// Works in a fixed order. m_values is declared before m_contactId and m_serviceId, so it is
// already filled when they read from it. The lines are then moved out of the stored cart, which is
// left an empty array so that m_lines is the one holder of the cart. The sum must come before
// startPanel, which computes the final total from it.
SaleSession::SaleSession(OrderEdit values, Settings* settings, CheckoutRoutine routine, ShellEvents* shell,
                         QObject* parent)
    : QObject(parent), m_settings(settings), m_shell(shell), m_routine(std::move(routine)),
      m_values(std::move(values)), m_contactId(m_values.contactId), m_serviceId(m_values.typeOfServiceId) {
    if (!m_routine)
        m_routine = CheckoutRoutines::payload();
    if (m_values.cart.is_array()) {
        m_lines.reserve(m_values.cart.size());
        for (Json& line : m_values.cart)
            m_lines.emplace_back(std::move(line));
    }
    m_values.cart = Json::array();
    m_subTotal = lineSum();
    startPanel();
}

namespace {

std::string startText(const std::optional<double>& value) {
    return value ? JsonUtil::numberText(*value) : std::string("0.0");
}

} // namespace

// Starts from a fresh Panel, so the transaction number returns to "0" and the address selection is
// cleared too. It emits nothing itself; setService announces the restart with serviceChanged.
void SaleSession::startPanel() {
    m_panel = Panel{};
    m_panel.serviceId = m_serviceId;
    m_panel.discountText = startText(m_values.discountAmount);
    m_panel.discountType = m_values.discountType.value_or("fixed");
    m_panel.chargeText = startText(m_values.charge);
    m_panel.waiterId = m_values.waiterId;
    m_panel.tableId = m_values.tableId;
    m_finalTotal = FinalTotal::compute(m_subTotal, m_panel.discountText, m_panel.discountType,
                                       m_panel.chargeText);
}

// Looked up at each use rather than kept from construction. A Settings object passed in is not
// owned and must outlive the session.
Settings& SaleSession::settings() const {
    return m_settings ? *m_settings : Settings::instance();
}

ShellEvents& SaleSession::shell() const {
    return m_shell ? *m_shell : ShellEvents::installed();
}

std::string SaleSession::additionMethod() const {
    return settings().getString(SettingsKeys::productAdditionMethod,
                                SettingsKeys::productAdditionMethodDefault);
}

Json SaleSession::cart() const {
    Json cart = Json::array();
    for (const SaleLine& line : m_lines)
        cart.push_back(line.map());
    return cart;
}

void SaleSession::add(const ProductAdd& add, std::optional<VariationEntry> read) {
    if (refusedWhileCheckingOut()) {
        Log::line("❌ Product not added while a sale is being finished: variation " +
                  std::to_string(add.variationId));
        return;
    }
    // The target is an index, not a reference, because appending a line may move the vector's
    // storage.
    const auto target = Cart::mergeTarget(
        m_lines.size(), [this](size_t i) -> const Json& { return m_lines[i].map(); }, add.variationId,
        additionMethod(), add.weighedPrice);
    // A merge passes on the quantity only: the add's own price is used just for a new line.
    if (target)
        m_lines[*target].merge(add.quantity);
    else
        m_lines.push_back(SaleLine::added(add.variationId, add.quantity, add.price));
    Log::line("Updated selected variations: " + cart().dump());
    if (!target) {
        // Set only for the length of the emit, so a slot must run directly to see it; a queued one
        // would find insertedEntry() empty. On a merge the read is dropped.
        m_insertedEntry = std::move(read);
        emit lineInserted(static_cast<int>(m_lines.size() - 1));
        m_insertedEntry.reset();
    } else
        emit lineChanged(static_cast<int>(*target));
    recomputeTotals();
}

// The common path of the cart panel's edits. The edit is complete before lineChanged goes out, so
// slots read the new line, but subTotal() still holds the old sum until recomputeTotals has run.
void SaleSession::editLine(size_t index, const std::function<void(SaleLine&)>& edit) {
    if (index >= m_lines.size())
        return;
    edit(m_lines[index]);
    emit lineChanged(static_cast<int>(index));
    recomputeTotals();
}

void SaleSession::setQuantity(size_t index, double quantity) {
    editLine(index, [quantity](SaleLine& line) { line.setQuantity(quantity); });
}

void SaleSession::increment(size_t index) {
    // A line without a quantity reads as 1, so its first increment writes 2.
    editLine(index, [](SaleLine& line) { line.setQuantity(line.quantity() + 1); });
}

void SaleSession::decrement(size_t index) {
    editLine(index, [](SaleLine& line) {
        // From 2 it goes to 1 and stays there; from 1.5 it goes to 0.5. It never reaches zero:
        // taking a line away is removeLine's work.
        if (line.quantity() > 1)
            line.setQuantity(line.quantity() - 1);
    });
}

void SaleSession::setPrice(size_t index, double price) {
    editLine(index, [price](SaleLine& line) { line.setPrice(price); });
}

void SaleSession::chooseUnit(size_t index, const UnitModel& unit, double basePrice) {
    editLine(index, [&](SaleLine& line) { line.chooseUnit(unit, basePrice); });
}

void SaleSession::applyLineDialog(size_t index, const LineDialog& dialog) {
    editLine(index, [&](SaleLine& line) { line.applyLineDialog(dialog); });
}

void SaleSession::fillDefaultUnit(size_t index, const UnitModel& unit) {
    if (index < m_lines.size())
        m_lines[index].fillDefaultUnit(unit);
}

void SaleSession::removeLine(size_t index) {
    if (index >= m_lines.size())
        return;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    emit lineRemoved(static_cast<int>(index));
    recomputeTotals();
}

double SaleSession::quantity() const {
    double sum = 0;
    // Read as each line shows it, so the panel's count matches the lines.
    for (const SaleLine& line : m_lines)
        sum += line.quantity();
    return sum;
}

double SaleSession::lineSum() const {
    double sum = 0;
    for (const SaleLine& line : m_lines)
        sum += line.lineTotal();
    return sum;
}

void SaleSession::recomputeTotals() {
    const double sum = lineSum();
    // An exact comparison works because both sums are built the same way in the same order. A
    // change that leaves the sum alone, such as removing a line with a total of 0, sends no
    // totalsChanged, so a display of the item count must watch the line signals too.
    if (sum == m_subTotal)
        return;
    m_subTotal = sum;
    recomputeFinalTotal();
}

void SaleSession::recomputeFinalTotal() {
    // Fields the panel does not show keep their starting text and still count.
    m_finalTotal = FinalTotal::compute(m_subTotal, m_panel.discountText, m_panel.discountType,
                                       m_panel.chargeText);
    emit totalsChanged(m_subTotal);
}

void SaleSession::setContact(long long contactId) {
    if (contactId == m_contactId)
        return;
    m_contactId = contactId;
    emit contactChanged(m_contactId);
}

void SaleSession::setService(std::optional<std::string> serviceId) {
    if (serviceId == m_serviceId)
        return;
    // Set before startPanel, which copies it into the new panel.
    m_serviceId = std::move(serviceId);
    startPanel();
    emit serviceChanged();
}

// Leaves m_serviceId as it is. If "2" is settled on a sale with none, serviceId() still answers
// none, checkoutValues carries "2", and a later setService("2") counts as a change and restarts
// the panel.
void SaleSession::settleService(std::string serviceId) {
    m_panel.serviceId = std::move(serviceId);
}

void SaleSession::editDiscount(std::string text) {
    m_panel.discountText = std::move(text);
    recomputeFinalTotal();
}

void SaleSession::editCharge(std::string text) {
    m_panel.chargeText = std::move(text);
    recomputeFinalTotal();
}

void SaleSession::chooseDiscountType(std::string type) {
    m_panel.discountType = std::move(type);
    recomputeFinalTotal();
}

void SaleSession::chooseWaiter(long long id) {
    m_panel.waiterId = id;
    emit panelChanged();
}

void SaleSession::chooseTable(long long id) {
    m_panel.tableId = id;
    emit panelChanged();
}

void SaleSession::editTransactionNo(std::string text) {
    // The field already shows it: nothing to announce.
    m_panel.transactionNo = std::move(text);
}

// The totals are those last computed, not worked out again here, so whatever changes an amount
// must go through the recompute methods first. The cart is a copy: later edits do not reach a map
// already built.
CheckoutMap::PanelValues SaleSession::checkoutValues() const {
    CheckoutMap::PanelValues values;
    values.saleId = m_values.saleId;
    values.finalTotal = m_finalTotal.finalTotal;
    values.appliedDiscount = m_finalTotal.appliedDiscount;
    values.discountType = m_panel.discountType;
    values.serviceCharge = m_finalTotal.serviceCharge;
    values.cart = cart();
    values.typeOfServiceId = m_panel.serviceId;
    values.contactId = m_contactId;
    values.waiterId = m_panel.waiterId;
    values.tableId = m_panel.tableId;
    return values;
}

void SaleSession::setCheckoutRunning(bool running) {
    if (running == m_checkoutRunning)
        return;
    m_checkoutRunning = running;
    emit checkoutRunningChanged(running);
}

void SaleSession::setFinishing(bool finishing) {
    if (finishing == m_finishing)
        return;
    m_finishing = finishing;
    emit finishingChanged(finishing);
}

std::shared_ptr<void> SaleSession::addUnderWay() {
    ++m_addsUnderWay;
    // The pointer is null on purpose; a shared_ptr given a deleter runs it even then, once the
    // last copy is let go. The token therefore tests as false while it still counts. With two
    // tokens out, the first release takes the count to 1 silently and the second to 0, which emits
    // addsArrived. The QPointer covers a token that outlives the session.
    return std::shared_ptr<void>(nullptr, [session = QPointer<SaleSession>(this)](void*) {
        if (session && --session->m_addsUnderWay == 0)
            emit session->addsArrived();
    });
}

// More than a question: each refusal also shows the message, so ask once per attempt. Either flag
// alone is enough to refuse.
bool SaleSession::refusedWhileCheckingOut() {
    if (!m_checkoutRunning && !m_finishing)
        return false;
    shell().showMessage(waitMessage, MessageKind::warning);
    return true;
}

void SaleSession::checkout(Json map) {
    // Said before the routine starts: it may hold the screen for a printer's
    // whole time limit before the next sale's screen comes.
    setCheckoutRunning(true);
    setFinishing(true);
    QCoro::Task<void> started = m_routine(std::move(map));
    // The routine replaces the screen only at its end: until then a second
    // press would store and print the sale twice.
    QPointer<SaleSession> self(this);
    // The session may be gone when the task ends, as the routine replaces the screen, hence the
    // QPointer instead of this. Only a normal end is handled, which relies on the routine's task
    // never throwing; otherwise both flags would stay set and further adds be refused.
    started.then([self]() {
        if (!self)
            return;
        self->setFinishing(false);
        self->setCheckoutRunning(false);
    });
}

void SaleSession::setCheckoutRoutine(CheckoutRoutine routine) {
    // An empty routine is ignored, so m_routine stays callable from the constructor on.
    if (routine)
        m_routine = std::move(routine);
}
