/*
 * Logs a user in with the OAuth password grant and adds the user's role, first name and id to the
 * token reply. authenticate() reads the stored credentials, posts the login form and passes the
 * new token to fetchLoggedInUser(), which turns its own failures into an empty result. Failures of
 * the login itself leave as AuthFailure with a cause, and causeLine() words that cause for the
 * console.
 */
#include "api/auth_service.h"

#include "api/http_client.h"
#include "api/network_utils.h"
#include "api/percent_encoding.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/read_rules.h"

#include <QHostAddress>
#include <QUrl>

#include <stdexcept>

using Method = HttpClient::Method;

bool AuthService::isPlainHttpToAnotherHost(const std::string& baseUrl) {
    const QUrl url(QString::fromStdString(baseUrl));
    if (url.scheme().compare("http", Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return false;
    // Nothing is resolved here: a host name such as "shop-server" is no IP literal, gives a null
    // address and counts as another computer. A loopback literal gives false.
    const QHostAddress address(host);
    return address.isNull() || !address.isLoopback();
}

std::string AuthFailure::causeLine() const {
    switch (m_cause) {
    case Cause::noCredentials:
        return "Login failed: no API credentials are saved (Settings, API credentials).";
    case Cause::wrongLogin:
        return "Login failed: wrong user name or password.";
    case Cause::unreachable:
        return "Login failed: the back office cannot be reached (check the address and the network).";
    case Cause::other:
        // This cause has no fixed sentence, so the exception's own text is shown after the switch.
        break;
    }
    return std::string("Login failed: ") + what();
}

QCoro::Task<Json> AuthService::authenticate(std::string username, std::string password) {
    using Cause = AuthFailure::Cause;
    Json credentials;
    try {
        credentials = co_await NetworkUtils::getAuthCredentials();
    } catch (const std::exception& e) {
        // Thrown outside the second try block, so this text reaches the caller without the "Error
        // during authentication: " prefix.
        throw AuthFailure(e.what(), Cause::noCredentials);
    }
    // Once this loop has passed, the get<std::string>() calls below cannot meet a missing key or a
    // value of another type.
    for (const char* key : {"baseUrl", "clientId", "clientSecret"})
        if (!credentials.contains(key) || !credentials[key].is_string())
            throw AuthFailure("Missing credentials", Cause::noCredentials);
    const std::string baseUrl = credentials["baseUrl"].get<std::string>();
    if (isPlainHttpToAnotherHost(baseUrl))
        Log::line(
            "\u26A0\uFE0F The back-office address uses plain http to another computer: the login travels "
            "unencrypted. Use an https address.");
    try {
        const std::string form =
            PercentEncoding::formBody({{"username", username},
                                       {"password", password},
                                       {"client_id", credentials["clientId"].get<std::string>()},
                                       {"client_secret", credentials["clientSecret"].get<std::string>()},
                                       {"grant_type", "password"}});
        const HttpHeaders headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                                     {"Accept", "application/json"}};
        const HttpResponse response =
            co_await HttpClient::send(Method::Post, baseUrl + "/oauth/token", headers, form);
        if (response.status != 200) {
            // The password grant refuses a wrong user name or password with 400 or 401.
            const Cause cause =
                response.status == 400 || response.status == 401 ? Cause::wrongLogin : Cause::other;
            // Caught by this function's own AuthFailure handler below, which adds the prefix and
            // keeps the cause.
            throw AuthFailure("Failed to authenticate: " + std::to_string(response.status), cause);
        }
        Json reply = JsonUtil::parseOutside(response.body);
        const std::string token = ReadRules::requireString(reply, "access_token");
        // Without user details the login still succeeds; the reply then goes back without "role",
        // "first_name" and "user_id" being added.
        const std::optional<Json> user = co_await fetchLoggedInUser(token, baseUrl);
        if (user) {
            // An answer that did arrive is held to its shape: a "data" that is not an object fails
            // the login.
            const Json& data = ReadRules::require(*user, "data");
            if (!data.is_object())
                throw JsonKindError("the user's \"data\" is not an object");
            // Only the first role counts: [{"name": "Cashier"}, {"name": "Admin"}] gives
            // "Cashier". A missing or empty list, a first entry that is not an object, or one
            // without a name gives null, and "role" is still set.
            Json role = nullptr;
            if (auto roles = data.find("roles"); roles != data.end() && roles->is_array() && !roles->empty())
                role = (*roles)[0].is_object() ? (*roles)[0].value("name", Json()) : Json();
            reply["role"] = role;
            reply["first_name"] = data.value("first_name", Json());
            reply["user_id"] = data.value("id", Json());
        }
        // The handlers below run from the specific to the general. AuthFailure is itself a
        // std::exception, so with the last handler first, wrongLogin and unreachable would both be
        // reported as other.
        co_return reply;
    } catch (const AuthFailure& e) {
        throw AuthFailure("Error during authentication: " + NetworkUtils::describe(e), e.cause());
    } catch (const HttpError& e) {
        throw AuthFailure("Error during authentication: " + NetworkUtils::describe(e), Cause::unreachable);
    } catch (const std::exception& e) {
        throw AuthFailure("Error during authentication: " + NetworkUtils::describe(e), Cause::other);
    }
}

// Both strings are taken by value, as the coroutine keeps them across its suspension.
QCoro::Task<std::optional<Json>> AuthService::fetchLoggedInUser(std::string accessToken,
                                                                std::string baseUrl) {
    try {
        const HttpHeaders headers = {{"Authorization", "Bearer " + accessToken},
                                     {"Accept", "application/json"}};
        const HttpResponse response =
            co_await HttpClient::send(Method::Get, baseUrl + "/public/connector/api/user/loggedin", headers);
        if (response.status != 200) {
            Log::line("Failed to fetch user info: " + std::to_string(response.status));
            co_return std::nullopt;
        }
        // Decoding sits inside the try block, so a body that does not decode is logged and gives
        // no user, like a failed request.
        co_return NetworkUtils::decodeObject(response.body);
    } catch (const std::exception& e) {
        Log::line("Error fetching user info: " + NetworkUtils::describe(e));
        co_return std::nullopt;
    }
}
