/*
 * Encrypts short texts with a key read from a file and turns them back. seal and open both load
 * the key for each call and wipe their copy after use, so the key stays in memory only briefly.
 * seal throws when the key is unavailable, while open logs a line and returns nothing for each
 * kind of failure.
 */
#include "helpers/secret_box.h"

#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/sodium_init.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SecretBox {
namespace {
constexpr const char* kTag = "sb1:";

// Held while the key is loaded, because threads of one process share the same temporary file name.
std::mutex g_mutex;

// read may deliver fewer bytes than asked, so it repeats until len is reached; an early end of
// file or an error gives false.
bool readAll(int fd, unsigned char* out, size_t len) {
    size_t got = 0;
    while (got < len) {
        const ssize_t n = ::read(fd, out + got, len - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Loads the key, creating the file on first use. Two processes racing here
// both end up with the key that reached the disk first.
bool loadKey(unsigned char key[crypto_secretbox_KEYBYTES]) {
    const std::string path = keyFilePath();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file leads to a new key. After any other error, such as denied access, a key
    // may exist, and texts sealed under it would not open with a fresh one.
    if (fd < 0 && errno == ENOENT) {
        unsigned char fresh[crypto_secretbox_KEYBYTES];
        crypto_secretbox_keygen(fresh);
        const std::string tmp = path + ".tmp" + std::to_string(::getpid());
        int wfd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (wfd >= 0) {
            // The key is complete and on disk before link gives it its final name, so no process
            // can read half a key. link refuses an existing name, where rename would replace the
            // key already in use.
            const bool ok =
                ::write(wfd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) && ::fsync(wfd) == 0;
            ::close(wfd);
            ::chmod(tmp.c_str(), 0600);
            // link() fails when another process made the key first; then use theirs.
            if (ok)
                (void)::link(tmp.c_str(), path.c_str());
            ::unlink(tmp.c_str());
        }
        sodium_memzero(fresh, sizeof fresh);
        // Read back from the path instead of using fresh, which may have lost the race.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    const bool ok = readAll(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    return ok;
}
} // namespace

std::string keyFilePath() {
    return AppPaths::file("secret.key");
}

bool isSealed(const std::string& text) {
    return text.rfind(kTag, 0) == 0;
}

std::string seal(const std::string& clear) {
    ensureSodium();
    std::lock_guard lock(g_mutex);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key))
        throw std::runtime_error("The key file for protected settings cannot be created or read");
    // Layout: 24 bytes of nonce, 16 of authentication code, then the encrypted text. "abc" makes
    // 43 bytes, so 60 Base64 characters, 64 with the tag.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
    unsigned char* nonce = box.data();
    // A new nonce for each call, as one must not repeat under the same key; sealing a text twice
    // therefore gives different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    std::string b64(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The computed length counts the closing zero byte, which is cut off here.
    b64.resize(std::strlen(b64.c_str()));
    return kTag + b64;
}

std::optional<std::string> open(const std::string& sealed) {
    ensureSodium();
    if (!isSealed(sealed)) {
        Log::line("🔒 A protected setting is not in protected form and is ignored");
        return std::nullopt;
    }
    const std::string b64 = sealed.substr(std::strlen(kTag));
    // Decoded bytes are fewer than Base64 characters, so this size is enough.
    std::vector<unsigned char> box(b64.size());
    size_t len = 0;
    if (sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        Log::line("🔒 A protected setting is damaged and is ignored");
        return std::nullopt;
    }
    std::lock_guard lock(g_mutex);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key)) {
        Log::line("🔒 The key file for protected settings cannot be read");
        return std::nullopt;
    }
    // The length check above keeps this subtraction from wrapping. Exactly 40 bytes is a sealed
    // empty text and opens as "".
    std::string clear(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Checks the authentication code before decrypting, so changed bytes fail just as another key
    // does.
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                              box.data() + crypto_secretbox_NONCEBYTES,
                                              len - crypto_secretbox_NONCEBYTES, box.data(), key);
    // Wiped before the result is looked at, so both ways out are covered.
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        Log::line("🔒 A protected setting was sealed under another key and cannot be restored");
        return std::nullopt;
    }
    return clear;
}

} // namespace SecretBox
