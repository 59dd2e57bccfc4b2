#include "model/building_model.h"

#include "model/lenient_values.h"

Building Building::fromJson(const Json& json) {
    return Building{Lenient::requireWhole(json, "building_number"), Lenient::requireDecimal(json, "latitude"),
                    Lenient::requireDecimal(json, "longitude")};
}
