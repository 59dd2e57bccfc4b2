#include "controller/expense_category_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

namespace {
std::string describe(const ExpenseCategory& category) {
    return "📥 Storing expense category " +
           (category.id ? std::to_string(*category.id) : std::string("without id")) + ": " + category.name;
}
} // namespace

QCoro::Task<std::vector<ExpenseCategory>> ExpenseCategoryController::getExpenseCategories() {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getExpenseCategories();
        co_return MasterData::fromText(text, &ExpenseCategory::fromJson);
    }
    const Rows rows = co_await m_sqlite.getExpenseCategories();
    co_return MasterData::fromRows(rows, &ExpenseCategory::fromJson);
}

QCoro::Task<DownloadResult> ExpenseCategoryController::getOnlineExpenseCategories() {
    std::function<QCoro::Task<std::vector<ExpenseCategory>>()> fetch = [this] {
        return m_service.fetchExpenseCategories();
    };
    std::function<QCoro::Task<Json>(ExpenseCategory)> add = [this](ExpenseCategory r) {
        return addExpenseCategory(std::move(r));
    };
    return MasterData::download<ExpenseCategory>(
        "expense categories", std::move(fetch), std::move(add),
        std::function<std::string(const ExpenseCategory&)>(&describe));
}

QCoro::Task<Json> ExpenseCategoryController::addExpenseCategory(ExpenseCategory category) {
    // Checked before any store is asked.
    if (!category.id)
        throw std::runtime_error("Expense category \"" + category.name + "\" has no id");
    MasterData::emptyWhenAbsent(category.code);
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertExpenseCategory(std::move(category));
    co_return co_await m_sqlite.insertExpenseCategory(std::move(category));
}
