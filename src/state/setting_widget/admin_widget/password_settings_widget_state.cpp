/*
 * Hashes a text on a worker thread and stores only the hash, under the settings key the caller
 * passes, which alone decides which password is replaced.
 */
#include "state/setting_widget/admin_widget/password_settings_widget_state.h"

#include "helpers/password_hash.h"
#include "helpers/settings.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>

PasswordSettingsWidgetState::PasswordSettingsWidgetState(QObject* parent) : QObject(parent) {}

QCoro::Task<ScreenOutcome> PasswordSettingsWidgetState::savePassword(std::string key, std::string title,
                                                                     std::string text) {
    // Captures its own copy of the text for the worker thread.
    auto hash = [text] { return PasswordHash::hash(text); };
    QFuture<std::string> hashing = QtConcurrent::run(hash);
    const std::string hashed = co_await hashing;
    Settings::instance().setString(key, hashed);
    co_return ScreenOutcome::message(title + " saved successfully", MessageKind::success);
}
