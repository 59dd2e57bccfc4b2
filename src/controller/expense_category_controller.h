#pragma once

#include "api/expense_category_service.h"
#include "controller/download_result.h"
#include "database/sqlite/expense_categories_sqlite.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Expense categories: read from the store that selectedServer names at each call,
// and copied from the back office record by record.
class ExpenseCategoryController {
public:
    QCoro::Task<std::vector<ExpenseCategory>> getExpenseCategories();
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineExpenseCategories();
    QCoro::Task<Json> addExpenseCategory(ExpenseCategory category);

private:
    // The SQL Server store of this kind is not in the tree yet: until it is,
    // the SQL Server branch reads no rows (as without a connection) and
    // refuses writes (StoreChoice seam).
    ExpenseCategorySqlite m_sqlite;
    ExpenseCategoryService m_service;
};
