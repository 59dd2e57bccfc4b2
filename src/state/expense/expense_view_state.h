#pragma once

#include "controller/business_location_controller.h"
#include "controller/expense_category_controller.h"
#include "controller/payment_method_controller.h"
#include "model/business_location_model.h"
#include "model/expense_category_model.h"
#include "model/expense_model.h"
#include "model/payment_method_model.h"
#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The expense screen's state: the server's expenses with their summary, the
// form that adds or edits one (its values outlive the dialog), and deleting
// one behind the delete-data password.
class ExpenseViewState : public QObject {
    Q_OBJECT
public:
    // Tells whether a typed password is the delete-data password (and says
    // so to the cashier when it is not).
    using PasswordCheck = std::function<QCoro::Task<bool>(std::string typed)>;
    // Asks for the password until the check passes (true) or the prompt is
    // closed any other way (false).
    using DeletePrompt = std::function<QCoro::Task<bool>(PasswordCheck check)>;

    // prompt: the one that declines when none is given.
    explicit ExpenseViewState(DeletePrompt prompt = {}, QObject* parent = nullptr);

    // Opening: the four reads, started together; the task ends with all four.
    QCoro::Task<void> open();
    QCoro::Task<void> _loadExpenses();
    QCoro::Task<void> _fetchBusinessLocations();
    QCoro::Task<void> _fetchExpenseCategories();
    QCoro::Task<void> _loadPaymentMethods();

    // The summary cards.
    std::string totalText() const;
    int paidCount() const;
    int pendingCount() const;
    // The table's texts.
    std::string categoryName(const std::optional<long long>& id) const;
    static std::string dateText(const std::optional<std::string>& transactionDate);

    std::optional<PaymentMethod> _getSelectedPaymentMethod() const;
    void _editExpense(long long id);
    void _clearForm();
    // The main button: adds, or updates while editing. A press while a save
    // runs does nothing; an amount that cannot be sent is refused at its
    // field (amountError) and nothing is sent.
    QCoro::Task<ScreenOutcome> save();
    QCoro::Task<ScreenOutcome> _deleteExpense(long long id);

    const std::vector<ExpenseModel>& expenses() const { return m_expenses; }
    const std::vector<BusinessLocation>& businessLocations() const { return m_locations; }
    const std::vector<ExpenseCategory>& expenseCategories() const { return m_categories; }
    const std::vector<PaymentMethod>& paymentMethods() const { return m_methods; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isEditing() const { return m_editingId.has_value(); }
    std::optional<long long> editingId() const { return m_editingId; }
    const std::optional<std::string>& amountError() const { return m_amountError; }

    // The form's values.
    std::optional<std::string> chosenLocation;
    std::optional<std::string> chosenCategory;
    std::optional<long long> chosenPaymentMethod;
    std::string amountText;
    std::string referenceText;
    std::string noteText;

signals:
    void loadingChanged(bool loading);
    void expensesChanged();
    void choicesChanged();
    void formChanged();
    void amountErrorChanged();

private:
    Json body() const;
    static QCoro::Task<void> loadExpenses(QPointer<ExpenseViewState> self);
    static QCoro::Task<ScreenOutcome> add(QPointer<ExpenseViewState> self, Json body);
    static QCoro::Task<ScreenOutcome> update(QPointer<ExpenseViewState> self, long long id, Json body);
    static QCoro::Task<ScreenOutcome> remove(QPointer<ExpenseViewState> self, DeletePrompt prompt,
                                             long long id);
    void setLoading(bool loading);
    void setAmountError(std::optional<std::string> error);

    DeletePrompt m_prompt;
    PaymentMethodController m_methodReader;
    BusinessLocationController m_locationReader;
    ExpenseCategoryController m_categoryReader;
    std::vector<ExpenseModel> m_expenses;
    std::vector<BusinessLocation> m_locations;
    std::vector<ExpenseCategory> m_categories;
    std::vector<PaymentMethod> m_methods;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<long long> m_editingId;
    std::optional<std::string> m_amountError;
};
