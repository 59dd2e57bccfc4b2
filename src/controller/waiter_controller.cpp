/*
 * Gives the base controller the waiters kind; it adds no state.
 */
#include "controller/waiter_controller.h"

#include "controller/reference_kinds.h"

WaiterController::WaiterController() : ReferenceController(ReferenceKinds::waiters) {}
