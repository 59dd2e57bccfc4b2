/*
 * Passes the units kind to the base that does the work.
 */
#include "controller/unit_controller.h"

#include "controller/reference_kinds.h"

UnitController::UnitController() : ReferenceController(ReferenceKinds::units) {}
