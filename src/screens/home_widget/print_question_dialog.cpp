/*
 * Asks a yes or no question in a window that does not block, and hands the answer to a coroutine.
 * ask() shows the dialog and suspends on a gate, which the dialog's finished or destroyed signal
 * opens.
 */
#include "screens/home_widget/print_question_dialog.h"

#include "printing/event_gate.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/widgets/outside_click_closer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

PrintQuestionDialog::PrintQuestionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintQuestionDialog");
    setWindowTitle("Print Invoice");
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel("Print Invoice", this);
    title->setObjectName("PrintInvoiceTitle");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* text = new QLabel("Do you need to print the invoice?", this);
    text->setObjectName("PrintInvoiceText");
    column->addWidget(text);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* no = new QPushButton("No", this);
    no->setObjectName("No");
    auto* yes = new QPushButton("Yes", this);
    yes->setObjectName("Yes");
    actions->addWidget(no);
    actions->addWidget(yes);
    column->addLayout(actions);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    new OutsideClickCloser(this);
    new DialogKeys(this);
}

QCoro::Task<bool> PrintQuestionDialog::ask(QWidget* parent) {
    // Shared by the coroutine and both handlers, since the destroyed handler can run after the
    // coroutine has ended.
    auto gate = std::make_shared<EventGate>();
    auto* dialog = new PrintQuestionDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, dialog, [gate](int result) { gate->open(result); });
    // A parent that is deleted takes the dialog with it without a finished signal; this keeps the
    // coroutine from waiting forever. After a normal close it fires too, but later than finished.
    connect(dialog, &QObject::destroyed, [gate]() { gate->open(QDialog::Rejected); });
    dialog->show();
    // The dialog may be gone from here on, so only the result is used.
    const int result = co_await *gate;
    co_return result == QDialog::Accepted;
}
