#pragma once

#include <QCoro/QCoroTask>

#include <string>

// Where the back-office clients read the stored credentials from. The api
// layer only asks; the controllers' layer answers from the chosen store and
// is installed at program start (and by the tests' main).
class ApiCredentials {
public:
    virtual ~ApiCredentials() = default;

    // The stored credential rows as text, in the form
    // NetworkUtils::credentialsFromAuthData reads ("" or "[]" when none).
    virtual QCoro::Task<std::string> authData() = 0;

    // The installed source; without one, no credentials are stored.
    static ApiCredentials& installed();
    static void install(ApiCredentials* credentials);
    static void uninstall(ApiCredentials* credentials);
};
