#pragma once

#include "database/database_helper.h"
#include "model/expense_category_model.h"

#include <QCoro/QCoroTask>

#include <optional>

// Expense categories in the local database.
class ExpenseCategorySqlite {
public:
    ExpenseCategorySqlite() : m_dbHelper(DatabaseHelper::instance()) {}

    // Every category.
    QCoro::Task<Rows> getExpenseCategories();
    // A status map; a stored id is answered with the error map.
    QCoro::Task<Json> insertExpenseCategory(ExpenseCategory category);

private:
    DatabaseHelper& m_dbHelper;
};
