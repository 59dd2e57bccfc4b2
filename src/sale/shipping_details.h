#pragma once

#include "helpers/json.h"
#include "model/contact_model.h"
#include "sale/address_selection.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

// A delivery customer's address as saved in the contact's
// shipping_custom_field_details and sent with the order: five texts in a
// fixed order, written without spaces.
namespace ShippingDetails {

// {"zone_number","street_number","building_number","coord_y","coord_x"}:
// numbers in decimal, coordinates by coordinateText, "" for what is not chosen.
std::string text(const AddressSelection& selection);

// The shortest text that reads back as the same double, ".0" when whole.
std::string coordinateText(double value);

// The saved details as an object; absent, empty, not JSON or not an object
// gives an empty object.
Json decode(const std::optional<std::string>& saved);

// Whether "Done" must update the contact: the details or the trimmed address
// differ from the saved ones; an absent saved value differs from every text,
// the empty one included.
bool changed(const Contact& contact, const std::string& details, const std::string& address);

// The address look-ups the pre-fill needs, as the address service answers
// them (each may throw).
class Lookups {
public:
    virtual ~Lookups() = default;
    virtual QCoro::Task<std::vector<Zone>> zones() = 0;
    virtual QCoro::Task<std::vector<Street>> streets(long long zoneNumber) = 0;
    virtual QCoro::Task<std::vector<Building>> buildings(long long zoneNumber, long long streetNumber) = 0;
};

// Fills the selection from saved details before the dialog opens. Details
// naming no zone keep the previous selection. A level the details name
// (non-null) is set to the entry whose number matches, or left unselected
// when none does ("" included), and the levels below are cleared; the next
// level is looked up only under a matched one that the details go on to
// name. A failed look-up stops there with a console line; the selection
// keeps what was done so far.
QCoro::Task<AddressSelection> prefill(AddressSelection selection, Json saved, Lookups& lookups);

} // namespace ShippingDetails
