#pragma once

#include <optional>
#include <string>

// Secrets that must be restored (the SQL Server password, the token, the
// back-office client secret) are sealed with a key kept in a file of the
// application-support folder, created on first use with mode 0600. Terminals
// that share one SQL Server database share that key file.
namespace SecretBox {

// "sb1:" followed by Base64 of nonce and sealed bytes.
std::string seal(const std::string& clear);

// The clear text, or nothing when the value is not sealed under this
// installation's key (a console line says so, without any value).
std::optional<std::string> open(const std::string& sealed);

bool isSealed(const std::string& text);

// The key file's path in the current application-support folder.
std::string keyFilePath();

} // namespace SecretBox
