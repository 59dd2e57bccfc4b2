/*
 * Reads and inserts expense categories through the generic ReferenceMSSQL functions, with the
 * shared column description deciding what is read and written.
 */
#include "database/mssql/expense_category_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> ExpenseCategoryMSSQL::getExpenseCategories() {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::expenseCategories(), std::nullopt);
}

QCoro::Task<Json> ExpenseCategoryMSSQL::insertExpenseCategory(ExpenseCategory category) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::expenseCategories(), category);
}
