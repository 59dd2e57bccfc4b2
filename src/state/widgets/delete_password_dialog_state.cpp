/*
 * Takes a password entry through the check and, where wanted, the delete, as one coroutine.
 * confirm() passes a QPointer to the static run(), which tests it after each wait because the
 * dialog's state may be destroyed meanwhile. m_busy admits one run at a time, and the signals tell
 * the dialog which state to show.
 */
#include "state/widgets/delete_password_dialog_state.h"

#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings_keys.h"
#include "state/access/password_gate.h"
#include "shell/shell_events.h"

#include <QPointer>

DeletePasswordDialogState::DeletePasswordDialogState(DeletePasswordOptions options, Action action,
                                                     Settings* settings, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_action(std::move(action)), m_settings(settings) {}

QCoro::Task<bool> DeletePasswordDialogState::matches(std::string entry, Settings* settings) {
    return PasswordGate::matches(SettingsKeys::deleteDataPassword, std::move(entry), settings);
}

QCoro::Task<void> DeletePasswordDialogState::confirm(std::string entry) {
    return run(QPointer<DeletePasswordDialogState>(this), std::move(entry));
}

QCoro::Task<void> DeletePasswordDialogState::run(QPointer<DeletePasswordDialogState> self,
                                                 std::string entry) {
    if (!self || self->m_busy)
        co_return;
    self->m_busy = true;
    // Copied so that the callable outlives this object during the wait; it also decides below
    // whether the wrong-password message is shown here.
    const auto check = self->m_options.check;
    bool right = false;
    if (check) {
        QCoro::Task<bool> checked = check(std::move(entry));
        right = co_await std::move(checked);
    } else {
        QCoro::Task<bool> checked = matches(std::move(entry), self->m_settings);
        right = co_await std::move(checked);
    }
    if (!self)
        co_return;
    if (!right) {
        self->m_busy = false;
        if (!check)
            ShellEvents::installed().showMessage(self->m_options.wrongPassword, MessageKind::error, 4000);
        co_return;
    }
    // Without a deleting state or an action, the right password only gives consent: finished(true)
    // is emitted and no action is run from here.
    if (!self->m_options.deletingState || !self->m_action) {
        self->m_busy = false;
        emit self->finished(true);
        co_return;
    }
    self->m_deleting = true;
    emit self->deletingChanged(true);
    // The copy keeps the action's captures alive if the dialog goes while the delete runs.
    Action action = self->m_action;
    bool done = false;
    try {
        // An exception leaves done false, so it takes the same way back to the entry as an action
        // that returns false.
        done = co_await action();
    } catch (const std::exception& e) {
        // The action reports its own failures; this only keeps the dialog
        // from staying in its buttonless state.
        Log::line("❌ Error deleting: " + JsonUtil::exceptionText(e));
        ShellEvents::installed().showMessage(JsonUtil::exceptionText(e), MessageKind::error);
    }
    if (!self)
        co_return;
    // Cleared before the signals, so a slot may call confirm() again at once.
    self->m_busy = false;
    if (done) {
        emit self->finished(true);
        co_return;
    }
    self->m_deleting = false;
    emit self->deletingChanged(false);
    emit self->backToEntry();
}
