#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

// "Print Invoice": whether to print the customer copy of a payment. Only
// "Yes" answers true; "No", Escape, closing the window or a click outside
// answer false.
class PrintQuestionDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintQuestionDialog(QWidget* parent = nullptr);

    // Shows the question over the parent and answers once it is closed (false
    // when it goes away with its parent).
    static QCoro::Task<bool> ask(QWidget* parent);
};
