/*
 * Reads a service's price at a location from three required keys and writes it back, with the
 * price held as an integer but written as text.
 */
#include "model/location_price_group_model.h"

#include "model/read_rules.h"

#include <string>

using namespace ReadRules;

LocationPriceGroup LocationPriceGroup::fromJson(const Json& json) {
    LocationPriceGroup g;
    g.serviceId = requireInt(json, "service_id");
    g.locationId = requireInt(json, "location_id");
    g.price = requireInt(json, "price");
    return g;
}

Json LocationPriceGroup::toJson() const {
    return Json{{"service_id", serviceId}, {"location_id", locationId}, {"price", std::to_string(price)}};
}
