#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <string>

// The cashier's yes before a sale that may already be on the back office is
// sent again: a modal Yes/No question over the host, No by default. Closing
// it counts as No.
namespace AnswerUnknownQuestion {

QCoro::Task<bool> ask(QPointer<QWidget> host, std::string question);

// The question box's object name, for tests.
constexpr const char* objectName = "AnswerUnknownQuestion";

} // namespace AnswerUnknownQuestion
