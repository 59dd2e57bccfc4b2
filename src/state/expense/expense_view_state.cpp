/*
 * Holds the expense list and the form that adds or edits one expense, with the locations,
 * categories and payment methods the form offers. open() loads all four lists. save() checks the
 * form, then adds or updates depending on whether _editExpense() has set an editing id, and a
 * success clears the form and that id. An add reloads the list, while an update or delete changes
 * the loaded list in place. Coroutines hold a guarded pointer and test it after a wait before
 * touching the screen's state.
 */
#include "state/expense/expense_view_state.h"

#include "api/expense_service.h"
#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"
#include "state/access/password_gate.h"
#include "shell/shell_events.h"
#include "state/forms/typed_amount.h"

#include <QString>

#include <algorithm>

namespace {

// Stands in when no prompt is supplied: it refuses, so without a prompt nothing gets deleted.
QCoro::Task<bool> declineDelete(ExpenseViewState::PasswordCheck) {
    co_return false;
}

// Wraps a ready outcome in a task, which lets save() answer from its checks without being a
// coroutine.
QCoro::Task<ScreenOutcome> outcomeTask(ScreenOutcome outcome) {
    co_return outcome;
}

// The form keeps its choices as text: "12" gives 12, while no choice or text that is no whole
// number gives the fallback.
long long idOr(const std::optional<std::string>& chosen, long long fallback) {
    if (!chosen)
        return fallback;
    return ReadRules::wholeNumber(*chosen).value_or(fallback);
}

} // namespace

ExpenseViewState::ExpenseViewState(DeletePrompt prompt, QObject* parent)
    : QObject(parent), m_prompt(prompt ? std::move(prompt) : DeletePrompt(&declineDelete)) {}

// The tasks start running when called, so the four requests overlap and the awaits only wait for
// the ends. Each loader catches its own errors, so one failed list doesn't hold back the others.
// After the four calls only locals are used, not the screen itself.
QCoro::Task<void> ExpenseViewState::open() {
    QCoro::Task<void> expenses = _loadExpenses();
    QCoro::Task<void> locations = _fetchBusinessLocations();
    QCoro::Task<void> categories = _fetchExpenseCategories();
    QCoro::Task<void> methods = _loadPaymentMethods();
    co_await std::move(expenses);
    co_await std::move(locations);
    co_await std::move(categories);
    co_await std::move(methods);
}

QCoro::Task<void> ExpenseViewState::_loadExpenses() {
    return loadExpenses(this);
}

QCoro::Task<void> ExpenseViewState::loadExpenses(QPointer<ExpenseViewState> self) {
    self->setLoading(true);
    try {
        ExpenseService service;
        std::vector<ExpenseModel> list = co_await service.fetchExpenses();
        if (!self)
            co_return;
        self->m_expenses = std::move(list);
        emit self->expensesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("Error loading expenses: ") + e.what());
        // This path doesn't touch the screen, so the message appears even if it was closed
        // meanwhile. The previous list stays.
        ShellEvents::installed().showMessage("Failed to load expenses", MessageKind::error);
    }
    if (self)
        self->setLoading(false);
}

QCoro::Task<void> ExpenseViewState::_fetchBusinessLocations() {
    QPointer<ExpenseViewState> self(this);
    try {
        std::vector<BusinessLocation> list = co_await m_locationReader.getBusinessLocations();
        if (!self)
            co_return;
        self->m_locations = std::move(list);
        emit self->choicesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching business locations: ") + e.what());
    }
}

QCoro::Task<void> ExpenseViewState::_fetchExpenseCategories() {
    QPointer<ExpenseViewState> self(this);
    try {
        std::vector<ExpenseCategory> list = co_await m_categoryReader.getExpenseCategories();
        if (!self)
            co_return;
        self->m_categories = std::move(list);
        emit self->choicesChanged();
        // Rows get their category text from categoryName(), which answers "Unknown" until the
        // categories are in, so the list has to be drawn again.
        emit self->expensesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("Error fetching expense categories: ") + e.what());
    }
}

QCoro::Task<void> ExpenseViewState::_loadPaymentMethods() {
    QPointer<ExpenseViewState> self(this);
    try {
        std::vector<PaymentMethod> list = co_await m_methodReader.getPaymentMethods();
        if (!self)
            co_return;
        self->m_methods = std::move(list);
        // Preselects the first method, replacing an earlier choice; an empty list leaves the
        // choice as it was.
        if (!self->m_methods.empty())
            self->chosenPaymentMethod = self->m_methods.front().id;
        emit self->choicesChanged();
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error loading payment methods: ") + e.what());
    }
}

std::string ExpenseViewState::totalText() const {
    double sum = 0;
    for (const ExpenseModel& e : m_expenses)
        sum += e.finalTotal.value_or(0.0);
    return "QR " + JsonUtil::fixed2(sum);
}

int ExpenseViewState::paidCount() const {
    return int(std::count_if(m_expenses.begin(), m_expenses.end(), [](const ExpenseModel& e) {
        return e.paymentStatus &&
               QString::fromStdString(*e.paymentStatus).toLower() == QStringLiteral("paid");
    }));
}

// Whatever isn't paid counts as pending, a missing status included: 10 expenses with 4 paid give
// 6.
int ExpenseViewState::pendingCount() const {
    return int(m_expenses.size()) - paidCount();
}

std::string ExpenseViewState::categoryName(const std::optional<long long>& id) const {
    if (id)
        for (const ExpenseCategory& c : m_categories)
            if (c.id == id)
                return c.name;
    return "Unknown";
}

std::string ExpenseViewState::dateText(const std::optional<std::string>& date) {
    if (!date)
        return "-";
    // By characters: a date part is ASCII, but a shorter text need not be.
    const QString text = QString::fromStdString(*date);
    // A 19-character timestamp is cut to its 10-character date part; shorter text is returned
    // whole.
    return text.size() < 10 ? *date : text.left(10).toStdString();
}

// A chosen id that is no longer in the list falls back to the first method. Nothing is returned
// when no id is chosen or no methods are loaded, and save() refuses in that case.
std::optional<PaymentMethod> ExpenseViewState::_getSelectedPaymentMethod() const {
    if (!chosenPaymentMethod || m_methods.empty())
        return std::nullopt;
    for (const PaymentMethod& method : m_methods)
        if (method.id == chosenPaymentMethod)
            return method;
    return m_methods.front();
}

// Copies a loaded expense into the form and sets the editing id, which turns the next save() into
// an update. An id not in the list changes nothing. The payment method isn't read from the
// expense, so the current choice stays.
void ExpenseViewState::_editExpense(long long id) {
    const auto it = std::find_if(m_expenses.begin(), m_expenses.end(),
                                 [id](const ExpenseModel& e) { return e.id == id; });
    if (it == m_expenses.end())
        return;
    referenceText = it->refNo.value_or("");
    amountText = it->finalTotal ? JsonUtil::numberText(*it->finalTotal) : std::string();
    noteText = it->additionalNotes.value_or("");
    m_editingId = id;
    chosenLocation = std::to_string(it->locationId);
    chosenCategory = it->expenseCategoryId
                         ? std::optional<std::string>(std::to_string(*it->expenseCategoryId))
                         : std::nullopt;
    emit formChanged();
}

void ExpenseViewState::_clearForm() {
    amountText.clear();
    referenceText.clear();
    noteText.clear();
    chosenLocation.reset();
    chosenCategory.reset();
    // Goes back to the first method instead of to no choice, because save() refuses a form without
    // one.
    chosenPaymentMethod = m_methods.empty() ? std::nullopt : m_methods.front().id;
    m_editingId.reset();
    setAmountError(std::nullopt);
    emit formChanged();
}

void ExpenseViewState::setAmountError(std::optional<std::string> error) {
    if (m_amountError == error)
        return;
    m_amountError = std::move(error);
    emit amountErrorChanged();
}

// Call this only once a payment method is known to be selected, because the result is dereferenced
// unchecked. The one amount goes out both as the total and as the single payment, and a missing
// location or category is sent as id 1.
Json ExpenseViewState::body() const {
    const PaymentMethod method = *_getSelectedPaymentMethod();
    const double amount = ReadRules::decimalNumber(amountText).value_or(0.0);
    // One reading of the clock for both dates.
    const DateTime now = Clock::localNow();
    Json body = Json::object();
    body["location_id"] = idOr(chosenLocation, 1);
    body["final_total"] = amount;
    body["expense_category_id"] = idOr(chosenCategory, 1);
    body["transaction_date"] = now.toSpaced();
    body["additional_notes"] = noteText;
    body["ref_no"] = referenceText;
    body["payment"] = Json::array({Json{{"amount", amount},
                                        {"method", method.name},
                                        {"account_id", method.accountId},
                                        {"paid_on", now.format("MM/dd/yyyy HH:mm")}}});
    return body;
}

// The order of the checks matters: the method check must come before body(), which relies on it. A
// bad amount is reported through the amount error and not through the outcome, so that path
// returns a plain done. The body is built before the request starts, so later edits to the form
// don't change what is sent.
QCoro::Task<ScreenOutcome> ExpenseViewState::save() {
    if (m_saving)
        return outcomeTask(ScreenOutcome::done());
    if (!_getSelectedPaymentMethod())
        return outcomeTask(ScreenOutcome::message("Please select a payment method", MessageKind::error));
    setAmountError(TypedAmount::problem(amountText));
    if (m_amountError)
        return outcomeTask(ScreenOutcome::done());
    if (m_editingId)
        return update(this, *m_editingId, body());
    return add(this, body());
}

// The saving flag goes up before save() returns, as the task starts running at the call; a second
// save() then ends at its first check.
QCoro::Task<ScreenOutcome> ExpenseViewState::add(QPointer<ExpenseViewState> self, Json body) {
    self->m_saving = true;
    ScreenOutcome outcome = ScreenOutcome::done();
    bool added = false;
    try {
        ExpenseService service;
        co_await service.createExpense(std::move(body));
        added = true;
    } catch (const std::exception& e) {
        Log::line(std::string("Error adding expense: ") + e.what());
        outcome = ScreenOutcome::message("Failed to add expense: " + JsonUtil::exceptionText(e),
                                         MessageKind::error);
    }
    if (!self)
        co_return outcome;
    self->m_saving = false;
    if (added) {
        self->_clearForm();
        // The result of createExpense() isn't used, so the new row reaches the list through this
        // reload. self isn't touched after the wait.
        co_await self->_loadExpenses();
    }
    co_return outcome;
}

QCoro::Task<ScreenOutcome> ExpenseViewState::update(QPointer<ExpenseViewState> self, long long id,
                                                    Json body) {
    self->m_saving = true;
    std::optional<ExpenseModel> updated;
    ScreenOutcome outcome = ScreenOutcome::done();
    try {
        ExpenseService service;
        updated = co_await service.updateExpense(id, std::move(body));
        outcome = ScreenOutcome::message("Expense updated successfully", MessageKind::success);
    } catch (const std::exception& e) {
        Log::line(std::string("Error updating expense: ") + e.what());
        outcome = ScreenOutcome::message("Failed to update expense: " + JsonUtil::exceptionText(e),
                                         MessageKind::error);
    }
    if (!self)
        co_return outcome;
    self->m_saving = false;
    // The record the server returned replaces the row, so no reload is needed. If the row has left
    // the list meanwhile, the form is still cleared. After a failure the form and the editing id
    // stay, and the next save() tries the same update again.
    if (updated) {
        for (ExpenseModel& e : self->m_expenses)
            if (e.id == id) {
                e = *updated;
                break;
            }
        emit self->expensesChanged();
        self->_clearForm();
    }
    co_return outcome;
}

QCoro::Task<ScreenOutcome> ExpenseViewState::_deleteExpense(long long id) {
    return remove(this, m_prompt, id);
}

// Takes the prompt by value, so the copy lives in the coroutine's frame and outlasts the screen if
// that is closed while the prompt is open.
QCoro::Task<ScreenOutcome> ExpenseViewState::remove(QPointer<ExpenseViewState> self, DeletePrompt prompt,
                                                    long long id) {
    // Handed to the prompt to test a typed password. It captures nothing, so it doesn't depend on
    // the screen; a mismatch shows its message here and returns false. Whether to delete is
    // decided by the prompt's own answer below.
    PasswordCheck check = [](std::string typed) -> QCoro::Task<bool> {
        const bool matches =
            co_await PasswordGate::matches(SettingsKeys::deleteDataPassword, std::move(typed));
        if (!matches)
            ShellEvents::installed().showMessage("Incorrect password. Please try again.", MessageKind::error);
        co_return matches;
    };
    const bool consent = co_await prompt(std::move(check));
    // A screen closed during the prompt counts as a refusal, and no request is sent.
    if (!consent || !self)
        co_return ScreenOutcome::done();
    try {
        ExpenseService service;
        co_await service.deleteExpense(id);
    } catch (const std::exception& e) {
        Log::line(std::string("Error deleting expense: ") + e.what());
        co_return ScreenOutcome::message("Failed to delete expense. Please try again.", MessageKind::error);
    }
    // The server has deleted the expense by now, so success is reported even when the screen is
    // gone. The total and the counts are computed from m_expenses on request, so erasing the row
    // corrects them too.
    if (self) {
        std::erase_if(self->m_expenses, [id](const ExpenseModel& e) { return e.id == id; });
        emit self->expensesChanged();
    }
    co_return ScreenOutcome::message("Expense deleted successfully.", MessageKind::success);
}

void ExpenseViewState::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}
