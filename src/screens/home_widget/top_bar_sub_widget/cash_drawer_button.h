#pragma once

#include <QPointer>
#include <QToolButton>

class CashDrawerButtonState;
class QDialog;

// The top bar's drawer button: asks for an optional reason, then opens the
// drawer on every saved printer and records the opening (its state's work).
class CashDrawerButton : public QToolButton {
    Q_OBJECT
public:
    explicit CashDrawerButton(QWidget* parent = nullptr);
    CashDrawerButton(CashDrawerButtonState* state, QWidget* parent);

    CashDrawerButtonState* state() const { return m_state; }
    // The reason dialog while it is open.
    QDialog* reasonDialog() const { return m_dialog; }

    void _showReasonDialog();

private:
    CashDrawerButtonState* m_state;
    QPointer<QDialog> m_dialog;
};
