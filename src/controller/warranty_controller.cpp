/*
 * Binds the inherited read, download and add to the warranties kind.
 */
#include "controller/warranty_controller.h"

#include "controller/reference_kinds.h"

WarrantyController::WarrantyController() : ReferenceController(ReferenceKinds::warranties) {}
