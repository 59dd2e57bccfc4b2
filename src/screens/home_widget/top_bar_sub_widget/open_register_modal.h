#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

class AppButton;
class OpenRegisterModalState;
class QLineEdit;

// Asks for the float and opens the register. It cannot be dismissed (no
// Esc, no window close, no cancel): only the back office's answer closes it.
// Only the Submit button submits: Enter in the amount does nothing.
// The window behind is blurred and darkened while it shows.
class OpenRegisterModal : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog over the context's window and returns at once.
    static OpenRegisterModal* show(QWidget* context, long long locationId,
                                   std::optional<std::string> cashReturned);
    // The same with a state made by the caller (tests give collaborators).
    static OpenRegisterModal* show(QWidget* context, OpenRegisterModalState* state);

    OpenRegisterModalState* state() const { return m_state; }

    // Esc does nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OpenRegisterModal(QWidget* window, OpenRegisterModalState* state);
    void refresh();
    void finish();

    OpenRegisterModalState* m_state;
    QLineEdit* m_amount = nullptr;
    AppButton* m_submit = nullptr;
    QPointer<QWidget> m_shade;
    bool m_finished = false;
};
