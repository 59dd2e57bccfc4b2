#pragma once

#include <QObject>

class QWidget;

// Takes Enter and Return pressed in a field, so they submit nothing: a
// scanner ends its code with Enter, and an amount field must not turn that
// into a press of the dialog's default button. Lives as the field's child.
class EnterIgnored : public QObject {
    Q_OBJECT
public:
    explicit EnterIgnored(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
