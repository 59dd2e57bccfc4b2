#include "screens/expense/expense_delete_prompt.h"

#include "screens/widgets/delete_password_dialog.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace {

// The order screens' password dialog with the expense's texts: any close
// cancels, and the expense's own check tells the cashier of a wrong entry.
QCoro::Task<bool> ask(QPointer<QWidget> parent, ExpenseViewState::PasswordCheck check) {
    if (!parent)
        co_return false;
    DeletePasswordOptions options;
    options.title = "Confirm Delete";
    options.text = "Are you sure you want to delete this expense?";
    options.fieldLabel = "Enter Password";
    options.confirmLabel = "Delete";
    options.onlyButtonsClose = false;
    options.deletingState = false;
    options.check = std::move(check);
    DeletePasswordDialog* dialog = DeletePasswordDialog::ask(parent, std::move(options));
    const bool accepted = co_await qCoro(dialog, &DeletePasswordDialog::closedWith);
    co_return accepted;
}

} // namespace

namespace ExpenseDeletePrompt {

ExpenseViewState::DeletePrompt over(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](ExpenseViewState::PasswordCheck check) { return ask(owner, std::move(check)); };
}

} // namespace ExpenseDeletePrompt
