/*
 * Ties the generic reference controller to the expense category kind.
 */
#include "controller/expense_category_controller.h"

#include "controller/reference_kinds.h"

ExpenseCategoryController::ExpenseCategoryController()
    : ReferenceController(ReferenceKinds::expenseCategories) {}
