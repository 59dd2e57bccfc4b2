/*
 * Fills, edits and saves the delivery address of one contact. The chosen zone, street and building
 * live in the sale session, while the contact is a copy held here. prefill loads the selection
 * from the contact's saved details, the suggestion methods search one level within the levels
 * chosen above it, and the choose and clear methods change the selection and signal it. done
 * compares the result with the contact, updates the back office if it differs, and then emits
 * placed.
 */
#include "state/home_widget/contact_info_modal_state.h"

#include "helpers/log.h"
#include "sale/shipping_details.h"
#include "shell/shell_events.h"
#include "state/home_widget/sale/sale_session.h"

#include <QPointer>
#include <QString>

#include <exception>

ContactInfoModalState::ContactInfoModalState(Contact contact, SaleSession& session, Collaborators with,
                                             QObject* parent)
    : QObject(parent), m_contact(std::move(contact)), m_session(session), m_with(std::move(with)) {}

const AddressSelection& ContactInfoModalState::selection() const {
    return m_session.panel().address;
}

AddressSelection& ContactInfoModalState::editable() {
    return m_session.address();
}

ShellEvents& ContactInfoModalState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

QCoro::Task<void> ContactInfoModalState::prefill() {
    // This copy keeps the look-ups alive across the await, even if the state is destroyed
    // meanwhile.
    std::shared_ptr<AddressLookups> lookups = m_with.lookups;
    QPointer<ContactInfoModalState> self(this);
    Json saved = ShippingDetails::decode(m_contact.shippingCustomFieldDetails);
    AddressSelection filled = co_await ShippingDetails::prefill(editable(), std::move(saved), *lookups);
    if (!self)
        co_return;
    // The answer replaces the whole selection, so this has to finish before the user starts
    // choosing.
    editable() = std::move(filled);
    emit selectionChanged();
}

namespace {

// Runs one look-up of a field and keeps its answer only while it is the
// field's latest request.
template <typename T>
QCoro::Task<std::optional<ContactInfoModalState::Suggestions<T>>>
latest(QCoro::Task<std::vector<T>> lookup, QPointer<ContactInfoModalState> self, const unsigned* serial,
       unsigned mine) {
    // Each request raises its field's serial and keeps that number as mine. If "1" was request 1
    // and "12" is request 2, the answer for "1" finds the serial at 2 and is dropped, even when it
    // arrives last.
    ContactInfoModalState::Suggestions<T> result;
    try {
        result.entries = co_await std::move(lookup);
    } catch (const std::exception& e) {
        // A failed look-up becomes an answer with an error text, so a stale failure is dropped
        // just like a stale result.
        result.error = e.what();
    }
    // self is tested first because serial points into the state and may be read only while that
    // exists.
    if (!self || *serial != mine)
        co_return std::nullopt;
    co_return result;
}

} // namespace

QCoro::Task<std::optional<ContactInfoModalState::Suggestions<Zone>>>
ContactInfoModalState::zoneSuggestions(std::string text) {
    const unsigned mine = ++m_zoneSerial;
    std::shared_ptr<AddressLookups> lookups = m_with.lookups;
    co_return co_await latest(lookups->searchZones(std::move(text)), QPointer<ContactInfoModalState>(this),
                              &m_zoneSerial, mine);
}

QCoro::Task<std::optional<ContactInfoModalState::Suggestions<Street>>>
ContactInfoModalState::streetSuggestions(std::string text) {
    // Raised before the zone check, so an older search still running is outdated even when this
    // call returns at once. The empty answer is a real one, unlike nullopt, which means a newer
    // request took over.
    const unsigned mine = ++m_streetSerial;
    if (!selection().zone)
        co_return Suggestions<Street>{};
    std::shared_ptr<AddressLookups> lookups = m_with.lookups;
    co_return co_await latest(lookups->searchStreets(selection().zone->zoneNumber, std::move(text)),
                              QPointer<ContactInfoModalState>(this), &m_streetSerial, mine);
}

QCoro::Task<std::optional<ContactInfoModalState::Suggestions<Building>>>
ContactInfoModalState::buildingSuggestions(std::string text) {
    const unsigned mine = ++m_buildingSerial;
    // A building search needs both numbers, so a missing zone or street gives an empty answer
    // without asking the service.
    if (!selection().zone || !selection().street)
        co_return Suggestions<Building>{};
    std::shared_ptr<AddressLookups> lookups = m_with.lookups;
    co_return co_await latest(lookups->searchBuildings(selection().zone->zoneNumber,
                                                       selection().street->streetNumber, std::move(text)),
                              QPointer<ContactInfoModalState>(this), &m_buildingSerial, mine);
}

// In this and the other choose and clear methods the signal follows the change, so a listener
// calling selection() gets the new address.
void ContactInfoModalState::chooseZone(const Zone& zone) {
    editable().chooseZone(zone);
    emit selectionChanged();
}

void ContactInfoModalState::chooseStreet(const Street& street) {
    editable().chooseStreet(street);
    emit selectionChanged();
}

void ContactInfoModalState::chooseBuilding(const Building& building) {
    editable().chooseBuilding(building);
    emit selectionChanged();
}

void ContactInfoModalState::clearZone() {
    editable().clearZone();
    emit selectionChanged();
}

void ContactInfoModalState::clearStreet() {
    editable().clearStreet();
    emit selectionChanged();
}

void ContactInfoModalState::clearBuilding() {
    editable().clearBuilding();
    emit selectionChanged();
}

QCoro::Task<bool> ContactInfoModalState::done(std::string addressText) {
    // Set before the first await and tested here, the flag makes a second call during a running
    // update return false without effect.
    if (m_busy)
        co_return false;
    m_busy = true;
    const std::string details = ShippingDetails::text(selection());
    // Trimmed before the comparison, so " Villa 4 " is compared and saved as "Villa 4".
    const std::string address = QString::fromStdString(addressText).trimmed().toStdString();
    if (ShippingDetails::changed(m_contact, details, address)) {
        // Kept even when the update fails, so a second "Done" places the
        // order while the back office is unreachable.
        m_contact.shippingCustomFieldDetails = details;
        m_contact.shippingAddress = address;
        std::shared_ptr<SalesReads> reads = m_with.reads;
        QPointer<ContactInfoModalState> self(this);
        std::string error;
        try {
            co_await reads->updateContact(m_contact);
        } catch (const std::exception& e) {
            // The failure is kept as text and handled below, after the check that this state still
            // exists.
            error = e.what();
        }
        if (!self)
            co_return false;
        if (!error.empty()) {
            Log::line("❌ Error updating contact: " + error);
            shell().showMessage(error, MessageKind::error);
            // Released on failure too, or no later "Done" could get past the check at the top.
            m_busy = false;
            co_return false;
        }
    }
    // Reached directly when nothing changed. The flag is still set during the signal, so a
    // listener calling done() is refused, and it is written afterwards, so a listener must not
    // delete this state on the spot.
    emit placed(m_contact.shippingCustomFieldDetails.value_or(""), m_contact.shippingAddress.value_or(""));
    Log::line("Order placed and invoice confirmed!");
    m_busy = false;
    co_return true;
}
