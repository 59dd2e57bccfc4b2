#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class Settings;

// The texts and the closing rules of a delete-password dialog. The defaults
// are the order screens' dialog; the expenses give their own.
struct DeletePasswordOptions {
    std::string title = "Enter Password";
    std::string text; // a line above the field; none when empty
    std::string fieldLabel = "Password";
    std::string cancelLabel = "Cancel";
    std::string confirmLabel = "Confirm";
    std::string wrongPassword = "Incorrect password.";
    // Only the dialog's buttons close it; otherwise Esc, the title bar's
    // close button and a click outside cancel it.
    bool onlyButtonsClose = true;
    // With a right password the dialog shows "Deleting, please wait..." while
    // the delete runs; otherwise it closes at once with consent.
    bool deletingState = true;
    // A check of the caller's own, which tells the cashier itself when the
    // text is wrong; by default the delete-data password with wrongPassword.
    std::function<QCoro::Task<bool>(std::string entry)> check;
};

// The delete-password check and its dialog's states: password entry, then
// deleting after a right password, then closed (done) or back to entry.
class DeletePasswordDialogState : public QObject {
    Q_OBJECT
public:
    // The delete itself: true when it is done and the dialog may close.
    using Action = std::function<QCoro::Task<bool>()>;

    explicit DeletePasswordDialogState(DeletePasswordOptions options, Action action = {},
                                       Settings* settings = nullptr, QObject* parent = nullptr);

    // Whether the text, whole and untrimmed, is the delete-data password
    // (read at each call). Hashing runs off the user-interface thread.
    static QCoro::Task<bool> matches(std::string entry, Settings* settings = nullptr);

    // "Confirm" (or the options' confirm label). Ignored while a check or a
    // delete runs.
    QCoro::Task<void> confirm(std::string entry);

    const DeletePasswordOptions& options() const { return m_options; }
    bool isDeleting() const { return m_deleting; }
    bool isBusy() const { return m_busy; }

signals:
    void deletingChanged(bool deleting);
    // Back at the password entry after a failed delete (the field takes focus).
    void backToEntry();
    // The dialog closes: accepted after a right password (and a done delete).
    void finished(bool accepted);

private:
    static QCoro::Task<void> run(QPointer<DeletePasswordDialogState> self, std::string entry);

    DeletePasswordOptions m_options;
    Action m_action;
    Settings* m_settings;
    bool m_deleting = false;
    bool m_busy = false;
};
