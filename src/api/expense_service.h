#pragma once

#include "helpers/json.h"
#include "model/expense_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The back office's expense interface. Expenses live only on the server.
// Missing credentials reach the caller as raised; every other failure is
// thrown as "Error <doing>: " and the caught error's text.
class ExpenseService {
public:
    // GET /connector/api/expense: the "data" list (200), an empty list with a
    // warning when the answer has none.
    QCoro::Task<std::vector<ExpenseModel>> fetchExpenses();
    // POST /connector/api/expense with the body as given; 200 or 201.
    QCoro::Task<ExpenseModel> createExpense(Json body);
    // PUT /connector/api/expense/<id>; 200 only.
    QCoro::Task<ExpenseModel> updateExpense(long long id, Json body);
    // DELETE /connector/api/expense/<id>; 200 only, the answer is not read.
    QCoro::Task<void> deleteExpense(long long id);
};
