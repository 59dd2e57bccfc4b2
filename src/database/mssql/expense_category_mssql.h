#pragma once

#include "database/mssql/mssql_connection.h"
#include "helpers/json.h"
#include "model/expense_category_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// Expense categories in the SQL Server database.
class ExpenseCategoryMSSQL {
public:
    explicit ExpenseCategoryMSSQL(MSSQLConnection& connection) : m_connection(connection) {}

    // Every category. JSON text; "" when none, not connected or on an error.
    QCoro::Task<std::string> getExpenseCategories();
    // A status map; never throws.
    QCoro::Task<Json> insertExpenseCategory(ExpenseCategory category);

private:
    MSSQLConnection& m_connection;
};
