/*
 * Reads a building from JSON, with a whole building number and leniently read coordinates.
 */
#include "model/building_model.h"

#include "model/read_rules.h"

Building Building::fromJson(const Json& json) {
    return Building{ReadRules::requireWholeNumber(json, "building_number"),
                    ReadRules::requireLenientNumber(json, "latitude"),
                    ReadRules::requireLenientNumber(json, "longitude")};
}
