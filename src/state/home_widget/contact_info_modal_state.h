#pragma once

#include "model/contact_model.h"
#include "sale/address_selection.h"
#include "state/home_widget/reads/address_lookups.h"
#include "state/home_widget/reads/sales_reads.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SaleSession;
class ShellEvents;

// The customer-info dialog of a delivery order: who the customer is, the
// address picked from the look-up service (kept by the sale session across
// openings) and a free shipping address. "Done" saves what changed to the
// customer and asks for the order to be placed with it (placed).
class ContactInfoModalState : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<SalesReads> reads; // the contact update
        std::shared_ptr<AddressLookups> lookups;
        ShellEvents* shell = nullptr; // the installed shell events, at each use
    };

    // `session` must outlive this state.
    ContactInfoModalState(Contact contact, SaleSession& session, Collaborators with,
                          QObject* parent = nullptr);

    // Selects what the contact's saved details name, before the dialog shows.
    QCoro::Task<void> prefill();

    const Contact& contact() const { return m_contact; }
    const AddressSelection& selection() const;
    // The address field's starting text.
    std::string savedAddress() const { return m_contact.shippingAddress.value_or(""); }
    bool streetEnabled() const { return selection().zone.has_value(); }
    bool buildingEnabled() const { return selection().street.has_value(); }

    // A field's suggestions, or the error of its look-up.
    template <typename T> struct Suggestions {
        std::vector<T> entries;
        std::string error; // empty when the look-up answered
    };
    // Suggestions for a field's text; none when a newer request of the same
    // field was made meanwhile. Empty while the level above is not chosen.
    QCoro::Task<std::optional<Suggestions<Zone>>> zoneSuggestions(std::string text);
    QCoro::Task<std::optional<Suggestions<Street>>> streetSuggestions(std::string text);
    QCoro::Task<std::optional<Suggestions<Building>>> buildingSuggestions(std::string text);

    void chooseZone(const Zone& zone);
    void chooseStreet(const Street& street);
    void chooseBuilding(const Building& building);
    void clearZone();
    void clearStreet();
    void clearBuilding();

    // Saves changed details to the customer, then sends placed. False
    // when the update failed (the dialog stays open; a second "Done" finds
    // nothing changed and places the order) or a "Done" is running.
    QCoro::Task<bool> done(std::string addressText);

signals:
    void selectionChanged();
    // The order is to be placed with these shipping details and address.
    void placed(const std::string& shippingDetails, const std::string& shippingAddress);

private:
    AddressSelection& editable();
    ShellEvents& shell() const;

    Contact m_contact;
    SaleSession& m_session;
    Collaborators m_with;
    unsigned m_zoneSerial = 0;
    unsigned m_streetSerial = 0;
    unsigned m_buildingSerial = 0;
    bool m_busy = false;
};
