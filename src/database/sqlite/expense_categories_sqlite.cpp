/*
 * Passes expense category reads and inserts to ReferenceSqlite with this table's columns,
 * returning its tasks directly, so neither method is itself a coroutine.
 */
#include "database/sqlite/expense_categories_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> ExpenseCategorySqlite::getExpenseCategories() {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::expenseCategories().info, std::nullopt);
}

QCoro::Task<Json> ExpenseCategorySqlite::insertExpenseCategory(ExpenseCategory category) {
    return ReferenceSqlite::insertStatus(m_dbHelper, ReferenceColumns::expenseCategories(),
                                         std::move(category));
}
