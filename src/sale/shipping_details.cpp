/*
 * Turns the address chosen for a delivery into a JSON text and brings a saved one back. Saving
 * goes through text, and changed compares the result with the contact's saved values. On the way
 * back decode yields an object, and prefill walks it from zone to street to building, awaiting one
 * look-up per level because each needs the numbers matched above it.
 */
#include "sale/shipping_details.h"

#include "helpers/log.h"
#include "model/read_rules.h"

#include <exception>

namespace ShippingDetails {

namespace {

// The saved value of a level, when the details name it.
std::optional<std::string> named(const Json& saved, const char* key) {
    const Json* value = ReadRules::presentIfObject(saved, key);
    if (!value)
        return std::nullopt;
    return ReadRules::textForm(value);
}

// Compares decimal texts, not numbers: entry 7 matches "7" but not "07", and "" matches nothing
// because std::to_string never gives an empty text. With duplicate numbers the first entry wins.
template <typename T, typename Number>
std::optional<T> matching(const std::vector<T>& entries, const std::string& wanted, Number number) {
    for (const T& entry : entries)
        if (std::to_string(number(entry)) == wanted)
            return entry;
    return std::nullopt;
}

} // namespace

std::string text(const AddressSelection& selection) {
    Json details = Json::object();
    const AddressSelection& s = selection;
    details["zone_number"] = s.zone ? std::to_string(s.zone->zoneNumber) : std::string();
    details["street_number"] = s.street ? std::to_string(s.street->streetNumber) : std::string();
    details["building_number"] = s.building ? std::to_string(s.building->buildingNumber) : std::string();
    // The coordinates belong to the building, so with just a zone and street chosen both stay "".
    // Latitude goes to coord_y and longitude to coord_x.
    details["coord_y"] = selection.building ? coordinateText(selection.building->latitude) : std::string();
    details["coord_x"] = selection.building ? coordinateText(selection.building->longitude) : std::string();
    return details.dump();
}

std::string coordinateText(double value) {
    return JsonUtil::numberText(value);
}

Json decode(const std::optional<std::string>& saved) {
    if (!saved || saved->empty())
        return Json::object();
    Json parsed = JsonUtil::parseOrDiscard(*saved);
    return parsed.is_object() ? parsed : Json::object();
}

bool changed(const Contact& contact, const std::string& details, const std::string& address) {
    return contact.shippingCustomFieldDetails != details || contact.shippingAddress != address;
}

// The selection and the details are taken by value, so they live in the coroutine across its
// waits; lookups is a reference and must outlive the task.
QCoro::Task<AddressSelection> prefill(AddressSelection selection, Json saved, Lookups& lookups) {
    const auto zoneNumber = named(saved, "zone_number");
    if (!zoneNumber)
        co_return selection;
    try {
        const std::vector<Zone> zones = co_await lookups.zones();
        // Cleared after the zones have arrived, so a failed zone look-up leaves the previous
        // selection untouched.
        selection.clearZone();
        selection.zone = matching(zones, *zoneNumber, [](const Zone& z) { return z.zoneNumber; });
        const auto streetNumber = named(saved, "street_number");
        if (!selection.zone || !streetNumber)
            co_return selection;

        const std::vector<Street> streets = co_await lookups.streets(selection.zone->zoneNumber);
        selection.street = matching(streets, *streetNumber, [](const Street& s) { return s.streetNumber; });
        const auto buildingNumber = named(saved, "building_number");
        if (!selection.street || !buildingNumber)
            co_return selection;

        const std::vector<Building> buildings =
            co_await lookups.buildings(selection.zone->zoneNumber, selection.street->streetNumber);
        selection.building =
            matching(buildings, *buildingNumber, [](const Building& b) { return b.buildingNumber; });
    } catch (const std::exception& e) {
        // The exception ends here, and the levels matched before it are still returned.
        Log::line(std::string("Error initializing dropdowns: ") + e.what());
    }
    co_return selection;
}

} // namespace ShippingDetails
