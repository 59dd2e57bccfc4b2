#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

class Settings;

// The password check in front of guarded actions (the admin settings, deleting
// a stored sale, expenses), keyed by the setting that holds the password. A
// saved value, even an empty one, is the password: the entry, whole and
// untrimmed, must hash to it. While none is saved the installation's default
// password applies, compared as it stands; with no default no entry passes.
// Hashing runs off the user-interface thread.
class PasswordGate {
public:
    using DefaultPassword = std::function<std::optional<std::string>()>;

    // settings: the process's store when null; fallback: Installation::defaultPassword when empty.
    static QCoro::Task<bool> matches(std::string key, std::string entry, Settings* settings = nullptr,
                                     DefaultPassword fallback = {});
};
