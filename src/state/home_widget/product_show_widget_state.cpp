/*
 * Keeps the cart panel's display in step with a sale session. Edits of lines go to the session by
 * position, and the session's signals come back here to adjust the parallel list of display states
 * and the reported sum. Types of service and customers arrive through coroutines that start()
 * launches without waiting for them. Since the panel may be destroyed while such a read is
 * pending, each of them tests a QPointer before touching members again.
 */
#include "state/home_widget/product_show_widget_state.h"

#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "sale/cart.h"
#include "state/home_widget/sale/sale_session.h"

#include <QPointer>

// The stored service id and customer are copied here, so what start() loads is fixed at
// construction, whatever the session stores later.
ProductShowWidgetState::ProductShowWidgetState(SaleSession& session, Collaborators with, QObject* parent)
    : QObject(parent), m_session(session), m_reads(with.reads ? with.reads : SalesReads::controllers()),
      m_settings(with.settings), m_initialServiceId(session.stored().typeOfServiceId),
      m_contactId(session.stored().contactId) {
    // syncLines adds display states only at the end, so this relies on the session putting a new
    // line after the existing ones.
    connect(&m_session, &SaleSession::lineInserted, this, [this]() { syncLines(); });
    connect(&m_session, &SaleSession::lineChanged, this, &ProductShowWidgetState::lineChanged);
    connect(&m_session, &SaleSession::lineRemoved, this, [this](int index) {
        if (static_cast<size_t>(index) < m_lines.size())
            m_lines.erase(m_lines.begin() + index);
        emit linesChanged();
    });
    connect(&m_session, &SaleSession::totalsChanged, this, &ProductShowWidgetState::calculateTotalPrice);
}

const std::vector<SaleLine>& ProductShowWidgetState::cart() const {
    return m_session.lines();
}

Settings& ProductShowWidgetState::settings() const {
    return m_settings ? *m_settings : Settings::instance();
}

void ProductShowWidgetState::start() {
    fetchDefaultContacts(m_contactId);
    fetchTypesOfService();
    // Picks up lines the session already held before the signals were connected.
    syncLines();
    calculateTotalPrice();
}

// --- Types of service

QCoro::Task<void> ProductShowWidgetState::fetchTypesOfService() {
    // Becomes null when this object is destroyed, so it is tested after the await and before any
    // member is used.
    QPointer<ProductShowWidgetState> self(this);
    try {
        auto types = co_await m_reads->getTypesOfService();
        if (!self)
            co_return;
        m_types = std::move(types);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading types of service: ") + e.what());
        if (!self)
            co_return;
    }
    // Also reached after a failed read: types from an earlier load are kept and selected from
    // again, and with none loaded the call returns at once.
    loadSelectedService();
}

void ProductShowWidgetState::loadSelectedService() {
    if (m_types.empty())
        return;
    // The session's stored id wins, then the saved setting, then the type with id 2. With ids 5,
    // 2, 7 and nothing stored, index 1 is selected; a wanted "9" matches none and leaves index 0.
    // Unlike selectService, this writes to neither the session nor the settings.
    std::optional<std::string> wanted = m_initialServiceId;
    if (!wanted || wanted->empty())
        wanted = settings().getString(SettingsKeys::selectedServiceId);
    m_selectedService = 0;
    if (!wanted) {
        for (size_t i = 0; i < m_types.size(); ++i) {
            if (m_types[i].id == 2) {
                m_selectedService = i;
                break;
            }
        }
    } else {
        for (size_t i = 0; i < m_types.size(); ++i) {
            if (m_types[i].id && std::to_string(*m_types[i].id) == *wanted) {
                m_selectedService = i;
                break;
            }
        }
    }
    emit servicesChanged();
}

void ProductShowWidgetState::selectService(size_t index) {
    if (index >= m_types.size())
        return;
    // A type without an id travels as the text "null" to the signal, the session and the settings.
    // No numeric id matches that text later, so loadSelectedService then falls back to index 0.
    const std::string id = m_types[index].id ? std::to_string(*m_types[index].id) : std::string("null");
    emit serviceSelected(QString::fromStdString(id));
    m_session.setService(id);
    m_selectedService = index;
    emit servicesChanged();
    settings().setString(SettingsKeys::selectedServiceId, id);
}

// --- Customers

QCoro::Task<void> ProductShowWidgetState::fetchDefaultContacts(long long contactId) {
    QPointer<ProductShowWidgetState> self(this);
    try {
        auto contacts = co_await m_reads->getContacts(contactId, std::nullopt);
        // An empty answer leaves the current list and customer name as they are.
        if (!self || contacts.empty())
            co_return;
        m_contacts = std::move(contacts);
        chooseContact(m_contacts.front());
        emit contactsChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading the customer: ") + e.what());
    }
}

QCoro::Task<std::vector<Contact>> ProductShowWidgetState::searchContacts(std::string text) {
    QPointer<ProductShowWidgetState> self(this);
    // Counted before the await and for an empty text too, so clearing the field also overtakes a
    // search still under way.
    const unsigned long long serial = ++m_contactSearchSerial;
    std::vector<Contact> found;
    if (!text.empty()) {
        try {
            found = co_await m_reads->getContacts(std::nullopt, text);
        } catch (const std::exception& e) {
            Log::line(std::string("❌ Error searching customers: ") + e.what());
        }
    }
    // An answer overtaken by a newer search shows nothing: typing faster than
    // the store answers would otherwise leave an older text's customers.
    if (!self || serial != m_contactSearchSerial)
        co_return found;
    m_contacts = found;
    // An empty text, a failed search and a search without hits all end here alike: an empty list
    // with the add option shown.
    m_showAddContact = found.empty();
    emit contactsChanged();
    co_return found;
}

void ProductShowWidgetState::chooseContact(const Contact& contact) {
    m_contactName = contact.name;
    m_showAddContact = false;
    emit contactNameChanged(QString::fromStdString(m_contactName));
    // A contact without an id changes only the name on show; the session keeps the customer it
    // has.
    if (contact.id) {
        m_session.setContact(*contact.id);
        emit contactSelected(*contact.id);
    }
    emit contactsChanged();
}

QCoro::Task<void> ProductShowWidgetState::quickAdd(std::string name, std::string mobile) {
    QPointer<ProductShowWidgetState> self(this);
    // Only the name and mobile come from the fields, the whole name going into first_name; the
    // other entries are fixed.
    Json contact = Json::object();
    contact["type"] = "customer";
    contact["first_name"] = name;
    contact["last_name"] = "";
    contact["mobile"] = mobile;
    contact["email"] = "walkin@quorbelpos.local";
    contact["address_line_1"] = "no Address";
    contact["city"] = "doha";
    contact["state"] = "doha";
    contact["country"] = "qatar";
    contact["zip_code"] = "2002";
    try {
        Contact added = co_await m_reads->addOnlineContact(std::move(contact));
        // An answer without an id is not chosen, so the customer on show stays.
        if (!self || !added.id)
            co_return;
        chooseContact(added);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error adding contact: ") + e.what());
    }
}

// --- Lines

void ProductShowWidgetState::syncLines() {
    const std::vector<SaleLine>& cart = m_session.lines();
    bool changed = false;
    if (m_lines.size() > cart.size()) {
        m_lines.resize(cart.size());
        changed = true;
    }
    const bool unitsShown = CartLineWidgetState::unitsShownNow();
    while (m_lines.size() < cart.size()) {
        auto state = std::make_shared<CartLineWidgetState>(m_reads, cart[m_lines.size()].variationIdText(),
                                                           unitsShown);
        CartLineWidgetState* raw = state.get();
        // The raw pointer avoids a shared_ptr held by the state's own connection, which would keep
        // the state alive. The position is looked up at each change because removals shift the
        // lines.
        connect(raw, &CartLineWidgetState::changed, this, [this, raw]() {
            if (const auto position = positionOf(raw))
                emit lineChanged(static_cast<int>(*position));
        });
        m_lines.push_back(state);
        // Started only after it is in the list, so that a change reported during start() already
        // finds its position.
        raw->start(m_session.insertedEntry());
        changed = true;
    }
    if (changed)
        emit linesChanged();
}

std::optional<size_t> ProductShowWidgetState::positionOf(const CartLineWidgetState* line) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].get() == line)
            return i;
    return std::nullopt;
}

double ProductShowWidgetState::shownPrice(size_t position) const {
    const std::vector<SaleLine>& cart = m_session.lines();
    if (position >= cart.size())
        return 0;
    if (const auto price = cart[position].price())
        return *price;
    // A line with neither a price of its own nor a display state yet shows 0.
    return position < m_lines.size() ? m_lines[position]->basePrice() : 0;
}

void ProductShowWidgetState::minus(size_t position) {
    m_session.decrement(position);
}

void ProductShowWidgetState::plus(size_t position) {
    m_session.increment(position);
}

void ProductShowWidgetState::submitQuantity(size_t position, const std::string& text) {
    if (const auto quantity = Cart::quantityFromField(text))
        m_session.setQuantity(position, *quantity);
}

void ProductShowWidgetState::commitPrice(size_t position, const std::string& text) {
    // Unlike the quantity, the price is always passed on, with the price on show as the fallback.
    // A variation's base price can therefore become the line's own price here.
    m_session.setPrice(position, Cart::priceFromField(text, shownPrice(position)));
}

std::optional<size_t> ProductShowWidgetState::unitShown(size_t position) {
    const std::vector<SaleLine>& cart = m_session.lines();
    if (position >= cart.size() || position >= m_lines.size())
        return std::nullopt;
    const auto& line = *m_lines[position];
    if (line.units().empty())
        return std::nullopt;
    // Not a plain read: the unit found is also handed to the session as the line's default. The
    // index is used unchecked, which is why an empty unit list must return before this point.
    const size_t index = Cart::selectedUnit(line.units(), cart[position].map(), line.productUnitId());
    m_session.fillDefaultUnit(position, line.units()[index]);
    return index;
}

void ProductShowWidgetState::chooseUnit(size_t position, size_t unitIndex) {
    // Both lists are checked because the session can hold a line that has no display state yet.
    if (position >= m_session.lineCount() || position >= m_lines.size())
        return;
    const auto& line = *m_lines[position];
    if (unitIndex >= line.units().size())
        return;
    m_session.chooseUnit(position, line.units()[unitIndex], line.basePrice());
}

void ProductShowWidgetState::remove(size_t position) {
    m_session.removeLine(position);
}

LineDialog ProductShowWidgetState::openDialog(size_t position) const {
    if (position >= m_session.lineCount())
        return {};
    return LineDialog::open(m_session.lines()[position].map());
}

void ProductShowWidgetState::submitDialog(size_t position, const LineDialog& dialog) {
    m_session.applyLineDialog(position, dialog);
}

void ProductShowWidgetState::calculateTotalPrice() {
    const double sum = m_session.subTotal();
    // The sum is compared exactly, and the stored one starts at 0, so an empty cart at start
    // reports nothing; going from 0 to 15 reports once, and a second 15 is silent.
    if (sum == m_totalPrice)
        return;
    m_totalPrice = sum;
    emit totalPriceChanged(m_totalPrice);
}
