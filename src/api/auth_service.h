#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

// The two requests of a cashier's login: the OAuth password grant and the
// logged-in user's details.
class AuthService {
public:
    // POST <base>/oauth/token with the form username, password, client_id,
    // client_secret, grant_type=password (every value fully percent-encoded),
    // then the user's details. Gives the token answer with "role",
    // "first_name" and "user_id" added when the user request answered.
    // Throws: credential errors as raised, "Missing credentials", and
    // "Error during authentication: ..." for anything after that.
    QCoro::Task<Json> authenticate(std::string username, std::string password);

    // GET <base>/public/connector/api/user/loggedin; the decoded answer, or
    // none for another status or any failure. Never throws.
    QCoro::Task<std::optional<Json>> fetchLoggedInUser(std::string accessToken, std::string baseUrl);

    // True for an http:// address whose host is not this computer: login
    // data would cross the network in clear.
    static bool isPlainHttpToAnotherHost(const std::string& baseUrl);
};
