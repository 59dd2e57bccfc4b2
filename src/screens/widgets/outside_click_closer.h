#pragma once

#include <QObject>
#include <QPointer>

class QDialog;

// Closes a dialog, as its "cancel", when a mouse button is pressed anywhere
// outside it (and outside the dialogs it opened itself). The press is taken:
// nothing beneath the dialog receives it. Lives as the dialog's child.
class OutsideClickCloser : public QObject {
    Q_OBJECT
public:
    explicit OutsideClickCloser(QDialog* dialog);
    ~OutsideClickCloser() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QDialog> m_dialog;
};
