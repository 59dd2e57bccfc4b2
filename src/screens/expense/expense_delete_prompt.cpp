#include "screens/expense/expense_delete_prompt.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCoro::Task<bool> ask(QPointer<QWidget> parent, ExpenseViewState::PasswordCheck check) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName("ConfirmDeleteDialog");
    dialog->setWindowTitle(QObject::tr("Confirm Delete"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(QObject::tr("Confirm Delete"), dialog);
    title->setObjectName("Title");
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QObject::tr("Are you sure you want to delete this expense?"), dialog));
    auto* password = new QLineEdit(dialog);
    password->setObjectName("Password");
    password->setPlaceholderText(QObject::tr("Enter Password"));
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QObject::tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("Cancel");
    cancel->setStyleSheet("color: red;");
    QPushButton* remove = buttons->addButton(QObject::tr("Delete"), QDialogButtonBox::ActionRole);
    remove->setObjectName("Delete");
    layout->addWidget(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->open();

    while (dialog) {
        // Either "Delete" or the dialog's end, whichever comes first.
        QDialog* watched = dialog.data();
        bool pressed = false;
        auto onPress = QObject::connect(remove, &QPushButton::clicked, watched, [&pressed, watched] {
            pressed = true;
            emit watched->finished(-1);
        });
        const std::optional<int> result =
            co_await qCoro(watched, &QDialog::finished, std::chrono::milliseconds{-1});
        QObject::disconnect(onPress);
        if (!dialog || !pressed || !result)
            co_return false;
        remove->setEnabled(false);
        const bool matches = co_await check(password->text().toStdString());
        if (!dialog)
            co_return false;
        if (matches) {
            dialog->accept();
            co_return true;
        }
        remove->setEnabled(true);
    }
    co_return false;
}

} // namespace

namespace ExpenseDeletePrompt {

ExpenseViewState::DeletePrompt over(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](ExpenseViewState::PasswordCheck check) { return ask(owner, std::move(check)); };
}

} // namespace ExpenseDeletePrompt
