#pragma once

#include "model/expense_category_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The expense categories of the back office, in the server's order.
class ExpenseCategoryService {
public:
    QCoro::Task<std::vector<ExpenseCategory>> fetchExpenseCategories();
};
