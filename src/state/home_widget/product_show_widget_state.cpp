#include "state/home_widget/product_show_widget_state.h"

#include "helpers/app_globals.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "sale/cart.h"

#include <QPointer>

ProductShowWidgetState::ProductShowWidgetState(Json& cart, std::optional<std::string> initialServiceId,
                                               long long contactId, Collaborators with, QObject* parent)
    : QObject(parent), m_cart(cart), m_reads(with.reads ? with.reads : SalesReads::controllers()),
      m_settings(with.settings), m_initialServiceId(std::move(initialServiceId)), m_contactId(contactId) {}

Settings& ProductShowWidgetState::settings() const {
    return m_settings ? *m_settings : Settings::instance();
}

void ProductShowWidgetState::start() {
    fetchDefaultContacts(m_contactId);
    fetchTypesOfService();
    syncLines();
    calculateTotalPrice();
}

// --- Types of service

QCoro::Task<void> ProductShowWidgetState::fetchTypesOfService() {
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
    loadSelectedService();
}

void ProductShowWidgetState::loadSelectedService() {
    if (m_types.empty())
        return;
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
    const std::string id = m_types[index].id ? std::to_string(*m_types[index].id) : std::string("null");
    emit serviceSelected(QString::fromStdString(id));
    m_selectedService = index;
    emit servicesChanged();
    settings().setString(SettingsKeys::selectedServiceId, id);
}

// --- Customers

QCoro::Task<void> ProductShowWidgetState::fetchDefaultContacts(long long contactId) {
    QPointer<ProductShowWidgetState> self(this);
    try {
        auto contacts = co_await m_reads->getContacts(contactId, std::nullopt);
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
    m_showAddContact = found.empty();
    emit contactsChanged();
    co_return found;
}

void ProductShowWidgetState::chooseContact(const Contact& contact) {
    m_contactName = contact.name;
    m_showAddContact = false;
    emit contactNameChanged(QString::fromStdString(m_contactName));
    if (contact.id)
        emit contactSelected(*contact.id);
    emit contactsChanged();
}

QCoro::Task<void> ProductShowWidgetState::quickAdd(std::string name, std::string mobile) {
    QPointer<ProductShowWidgetState> self(this);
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
        if (!self || !added.id)
            co_return;
        chooseContact(added);
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error adding contact: ") + e.what());
    }
}

// --- Lines

void ProductShowWidgetState::syncLines() {
    bool changed = false;
    if (m_lines.size() > m_cart.size()) {
        m_lines.resize(m_cart.size());
        changed = true;
    }
    const bool unitsShown = !AppGlobals::isHidden("unit");
    while (m_lines.size() < m_cart.size()) {
        const Json& line = m_cart[m_lines.size()];
        auto state = std::make_shared<CartLineState>(
            m_reads, ReadRules::textForm(ReadRules::presentIfObject(line, "variationId")), unitsShown);
        CartLineState* raw = state.get();
        connect(raw, &CartLineState::changed, this, [this, raw]() {
            if (const auto position = positionOf(raw))
                emit lineChanged(static_cast<int>(*position));
        });
        m_lines.push_back(state);
        raw->start();
        changed = true;
    }
    if (changed)
        emit linesChanged();
}

std::optional<size_t> ProductShowWidgetState::positionOf(const CartLineState* line) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].get() == line)
            return i;
    return std::nullopt;
}

double ProductShowWidgetState::shownPrice(size_t position) const {
    if (position >= m_cart.size())
        return 0;
    if (const auto price = Cart::priceOf(m_cart[position]))
        return *price;
    return position < m_lines.size() ? m_lines[position]->basePrice() : 0;
}

void ProductShowWidgetState::edited(size_t position) {
    emit lineChanged(static_cast<int>(position));
    calculateTotalPrice();
}

void ProductShowWidgetState::minus(size_t position) {
    if (position >= m_cart.size())
        return;
    const double quantity = Cart::quantityOf(m_cart[position]);
    if (quantity > 1)
        m_cart[position]["quantity"] = quantity - 1;
    edited(position);
}

void ProductShowWidgetState::plus(size_t position) {
    if (position >= m_cart.size())
        return;
    m_cart[position]["quantity"] = Cart::quantityOf(m_cart[position]) + 1;
    edited(position);
}

void ProductShowWidgetState::submitQuantity(size_t position, const std::string& text) {
    if (position >= m_cart.size())
        return;
    const auto quantity = Cart::quantityFromField(text);
    if (!quantity)
        return;
    m_cart[position]["quantity"] = *quantity;
    edited(position);
}

void ProductShowWidgetState::commitPrice(size_t position, const std::string& text) {
    if (position >= m_cart.size())
        return;
    m_cart[position]["price"] = Cart::priceFromField(text, shownPrice(position));
    edited(position);
}

std::optional<size_t> ProductShowWidgetState::unitShown(size_t position) {
    if (position >= m_cart.size() || position >= m_lines.size())
        return std::nullopt;
    const auto& line = *m_lines[position];
    if (line.units().empty())
        return std::nullopt;
    const size_t index = Cart::selectedUnit(line.units(), m_cart[position], line.productUnitId());
    const UnitModel& unit = line.units()[index];
    const Json* stored = ReadRules::presentIfObject(m_cart[position], "unit");
    const bool listed =
        stored && stored->is_object() && ReadRules::wholeNumberOrZero(*stored, "id") == unit.id;
    if (!listed)
        m_cart[position]["unit"] = unit.toJson(); // the default unit, without recomputing
    return index;
}

void ProductShowWidgetState::chooseUnit(size_t position, size_t unitIndex) {
    if (position >= m_cart.size() || position >= m_lines.size())
        return;
    const auto& line = *m_lines[position];
    if (unitIndex >= line.units().size())
        return;
    Cart::chooseUnit(m_cart[position], line.units()[unitIndex], line.basePrice());
    edited(position);
}

void ProductShowWidgetState::remove(size_t position) {
    if (position >= m_cart.size())
        return;
    m_cart.erase(m_cart.begin() + static_cast<std::ptrdiff_t>(position));
    if (position < m_lines.size())
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(position));
    emit linesChanged();
    calculateTotalPrice();
}

LineDialog ProductShowWidgetState::openDialog(size_t position) const {
    if (position >= m_cart.size())
        return {};
    return LineDialog::open(m_cart[position]);
}

void ProductShowWidgetState::submitDialog(size_t position, const LineDialog& dialog) {
    if (position >= m_cart.size())
        return;
    dialog.submitInto(m_cart[position]);
    edited(position);
}

void ProductShowWidgetState::calculateTotalPrice() {
    const double sum = Cart::total(m_cart);
    if (sum == m_totalPrice)
        return;
    m_totalPrice = sum;
    emit totalPriceChanged(m_totalPrice);
}
