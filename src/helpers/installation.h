#pragma once

#include <optional>
#include <string>

// Installation settings: values a shop's installer chooses, kept in
// "installation.json" (first in the application-support folder, then beside
// the program, then in /etc/quorbelpos).
namespace Installation {

// The six-digit password that applies while no admin-settings or delete-data
// password is saved; nothing when no installation file gives one.
std::optional<std::string> defaultPassword();

// The key that LAN notifications between this shop's terminals carry
// ("notification_key"); empty when none is set. Never logged or shown.
std::string notificationKey();

} // namespace Installation
