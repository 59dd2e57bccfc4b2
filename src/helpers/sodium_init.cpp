/*
 * Initialises libsodium on the first call, while concurrent callers wait.
 */
#include "helpers/sodium_init.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A throw leaves the flag unset, so the next call tries again.
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}
