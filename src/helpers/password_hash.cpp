/*
 * Hashes passwords with libsodium's Argon2id and checks them again. The process-wide profile
 * switch affects new hashes only, since each hash string carries its own salt and cost settings.
 */
#include "helpers/password_hash.h"

#include "helpers/sodium_init.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace PasswordHash {
namespace {
std::atomic<bool> g_fast{false};
}

void setFastProfile(bool fast) {
    g_fast = fast;
}

bool isHash(const std::string& text) {
    return text.rfind("$argon2id$", 0) == 0;
}

std::string hash(const std::string& clear) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    const bool fast = g_fast;
    const auto ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // The salt is random, so hashing one password twice gives two different strings; compare
    // through verify, not by equality.
    if (crypto_pwhash_str_alg(out, clear.data(), clear.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Out of memory while protecting a password");
    return out;
}

std::string protect(const std::string& value) {
    return isHash(value) ? value : hash(value);
}

// A stored value that is not in hash form matches nothing, not even the same text.
bool verify(const std::string& hashed, const std::string& clear) {
    ensureSodium();
    if (!isHash(hashed))
        return false;
    return crypto_pwhash_str_verify(hashed.c_str(), clear.data(), clear.size()) == 0;
}

} // namespace PasswordHash
