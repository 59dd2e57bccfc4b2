/*
 * Sets up the shared reference controller with the business locations kind.
 */
#include "controller/business_location_controller.h"

#include "controller/reference_kinds.h"

BusinessLocationController::BusinessLocationController()
    : ReferenceController(ReferenceKinds::businessLocations) {}
