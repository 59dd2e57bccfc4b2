#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/expense_category_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Expense categories: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class ExpenseCategoryController : private ReferenceController<ExpenseCategory> {
public:
    ExpenseCategoryController();

    QCoro::Task<std::vector<ExpenseCategory>> getExpenseCategories() { return read(); }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineExpenseCategories() { return download(); }
    QCoro::Task<Json> addExpenseCategory(ExpenseCategory category) {
        return ReferenceController::add(std::move(category));
    }
};
