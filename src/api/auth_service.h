#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

// A failed login, with its cause in words a shop's IT person can act on.
// Its text stays the client's own.
class AuthFailure : public std::runtime_error {
public:
    enum class Cause { noCredentials, wrongLogin, unreachable, other };
    AuthFailure(const std::string& text, Cause cause) : std::runtime_error(text), m_cause(cause) {}
    Cause cause() const { return m_cause; }
    // The console line that names the cause.
    std::string causeLine() const;

private:
    Cause m_cause;
};

// The two requests of a cashier's login: the OAuth password grant and the
// logged-in user's details.
class AuthService {
public:
    // POST <base>/oauth/token with the form username, password, client_id,
    // client_secret, grant_type=password (every value fully percent-encoded),
    // then the user's details. Gives the token answer with "role",
    // "first_name" and "user_id" added when the user request answered.
    // Throws AuthFailure: credential errors with their own texts, "Missing
    // credentials", and "Error during authentication: ..." for anything after
    // that.
    QCoro::Task<Json> authenticate(std::string username, std::string password);

    // GET <base>/public/connector/api/user/loggedin; the decoded answer, or
    // none for another status or any failure. Never throws.
    QCoro::Task<std::optional<Json>> fetchLoggedInUser(std::string accessToken, std::string baseUrl);

    // True for an http:// address whose host is not this computer: login
    // data would cross the network in clear.
    static bool isPlainHttpToAnotherHost(const std::string& baseUrl);
};
