/*
 * Picks the types of service kind for the generic base controller.
 */
#include "controller/type_of_service_controller.h"

#include "controller/reference_kinds.h"

TypeOfServiceController::TypeOfServiceController() : ReferenceController(ReferenceKinds::typesOfService) {}
