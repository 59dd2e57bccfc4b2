/*
 * Ties the generic reference controller to the location price group kind.
 */
#include "controller/location_price_group_controller.h"

#include "controller/reference_kinds.h"

LocationPriceGroupController::LocationPriceGroupController()
    : ReferenceController(ReferenceKinds::locationPriceGroups) {}
