/*
 * Gets the expense categories by passing ReferenceFetch::expenseCategories to the shared record
 * fetch.
 */
#include "api/expense_category_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<ExpenseCategory>> ExpenseCategoryService::fetchExpenseCategories() {
    return ReferenceFetch::records<ExpenseCategory>(ReferenceFetch::expenseCategories);
}
