#pragma once

#include "api/expense_category_service.h"
#include "controller/download_result.h"
#include "database/mssql/expense_category_mssql.h"
#include "database/mssql/mssql_connection.h"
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
    ExpenseCategoryMSSQL m_mssql{MSSQLConnection::instance()};
    ExpenseCategorySqlite m_sqlite;
    ExpenseCategoryService m_service;
};
