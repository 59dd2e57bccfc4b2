#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>

class CloseRegisterDialogState;
class QStackedWidget;
class QVBoxLayout;

// Ends a shift: the open registers' cards, the warnings that stop a close,
// the receipt mode and the Cancel, Close Register and Print actions. An
// ordinary dialog: a click outside or Esc closes it like Cancel.
class CloseRegisterDialog : public QDialog {
    Q_OBJECT
public:
    explicit CloseRegisterDialog(QWidget* parent = nullptr);
    CloseRegisterDialog(CloseRegisterDialogState* state, QWidget* parent);

    CloseRegisterDialogState* state() const { return m_state; }

private:
    void rebuild();
    QWidget* closeForm();
    QWidget* errorForm();
    QWidget* loadingForm();
    void showMode();

    CloseRegisterDialogState* m_state;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_form = nullptr;
    int m_shownForm = -1;
    bool m_shownNonSync = false;
    QPointer<QPushButton> m_mode;
};
