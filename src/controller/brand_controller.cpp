/*
 * Sets up the shared reference controller with the brands kind.
 */
#include "controller/brand_controller.h"

#include "controller/reference_kinds.h"

BrandController::BrandController() : ReferenceController(ReferenceKinds::brands) {}
