/*
 * Asks a window-modal Yes/No question without blocking the event loop: the coroutine sleeps until
 * the box finishes, then compares the clicked button with Yes.
 */
#include "screens/widgets/answer_unknown_question.h"

#include <QCoro/QCoroSignal>
#include <QMessageBox>

namespace AnswerUnknownQuestion {

QCoro::Task<bool> ask(QPointer<QWidget> host, std::string question) {
    if (!host)
        co_return false;
    auto* box = new QMessageBox(QMessageBox::Warning, QObject::tr("Answer unknown"),
                                QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No, host);
    box->setObjectName(objectName);
    box->setDefaultButton(QMessageBox::No);
    box->setWindowModality(Qt::WindowModal);
    QPointer<QMessageBox> guard(box);
    box->open();
    co_await qCoro(box, &QDialog::finished);
    // The box is the host's child and may be deleted with it during the wait; that counts as No.
    if (!guard)
        co_return false;
    const bool yes = guard->clickedButton() == guard->button(QMessageBox::Yes);
    guard->deleteLater();
    co_return yes;
}

} // namespace AnswerUnknownQuestion
