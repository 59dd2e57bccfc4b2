/*
 * Holds one process-wide pointer to the credential source and falls back to a source that answers
 * with empty text while none is installed.
 */
#include "api/api_credentials.h"

namespace {

class NoCredentials : public ApiCredentials {
public:
    QCoro::Task<std::string> authData() override { co_return std::string(); }
};

ApiCredentials*& currentCredentials() {
    static ApiCredentials* credentials = nullptr;
    return credentials;
}

} // namespace

ApiCredentials& ApiCredentials::installed() {
    static NoCredentials none;
    return currentCredentials() ? *currentCredentials() : none;
}

// The pointer is not owned: the source must live until it is uninstalled or replaced.
void ApiCredentials::install(ApiCredentials* credentials) {
    currentCredentials() = credentials;
}

// A source that is no longer the current one changes nothing here, so a late uninstall leaves its
// successor in place.
void ApiCredentials::uninstall(ApiCredentials* credentials) {
    if (currentCredentials() == credentials)
        currentCredentials() = nullptr;
}
