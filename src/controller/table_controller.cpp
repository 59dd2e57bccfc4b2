/*
 * Binds the shared reference controller to the tables kind at construction.
 */
#include "controller/table_controller.h"

#include "controller/reference_kinds.h"

TableController::TableController() : ReferenceController(ReferenceKinds::tables) {}
