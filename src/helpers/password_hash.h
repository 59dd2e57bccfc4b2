#pragma once

#include <string>

// Secrets that are only compared or tested for presence are kept as Argon2id
// hashes (libsodium's string form, "$argon2id$...").
namespace PasswordHash {

std::string hash(const std::string& clear);
bool verify(const std::string& hashed, const std::string& clear);
bool isHash(const std::string& text);
// What a store keeps of a secret it never reads back: its hash, or the value
// itself when it is a hash already.
std::string protect(const std::string& value);

// Tests use the cheapest parameters so that hashing stays fast.
void setFastProfile(bool fast);

} // namespace PasswordHash
