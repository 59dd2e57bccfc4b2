/*
 * Checks an entry against the saved password, or against a default when the key is not in the
 * settings.
 */
#include "state/access/password_gate.h"

#include "helpers/installation.h"
#include "helpers/settings.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>

QCoro::Task<bool> PasswordGate::matches(std::string key, std::string entry, Settings* settings,
                                        DefaultPassword fallback) {
    Settings& store = settings ? *settings : Settings::instance();
    if (!store.contains(key)) {
        const std::optional<std::string> expected = fallback ? fallback() : Installation::defaultPassword();
        // Without a default this is false, even for an empty entry.
        co_return expected&&* expected == entry;
    }
    // Argon2id takes a noticeable while: the screen keeps drawing meanwhile.
    auto check = [&store, key, entry] { return store.matchesHashed(key, entry); };
    // The worker uses the store by reference, so the store must live until the check ends; key and
    // entry are copied.
    QFuture<bool> checking = QtConcurrent::run(check);
    co_return co_await checking;
}
