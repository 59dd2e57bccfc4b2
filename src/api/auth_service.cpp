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
    const QHostAddress address(host);
    return address.isNull() || !address.isLoopback();
}

QCoro::Task<Json> AuthService::authenticate(std::string username, std::string password) {
    const Json credentials = co_await NetworkUtils::getAuthCredentials();
    for (const char* key : {"baseUrl", "clientId", "clientSecret"})
        if (!credentials.contains(key) || !credentials[key].is_string())
            throw std::runtime_error("Missing credentials");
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
        if (response.status != 200)
            throw std::runtime_error("Failed to authenticate: " + std::to_string(response.status));
        Json reply = JsonUtil::parseOutside(response.body);
        const std::string token = ReadRules::requireString(reply, "access_token");
        const std::optional<Json> user = co_await fetchLoggedInUser(token, baseUrl);
        if (user) {
            const Json& data = ReadRules::require(*user, "data");
            if (!data.is_object())
                throw JsonKindError("the user's \"data\" is not an object");
            Json role = nullptr;
            if (auto roles = data.find("roles"); roles != data.end() && roles->is_array() && !roles->empty())
                role = (*roles)[0].is_object() ? (*roles)[0].value("name", Json()) : Json();
            reply["role"] = role;
            reply["first_name"] = data.value("first_name", Json());
            reply["user_id"] = data.value("id", Json());
        }
        co_return reply;
    } catch (const std::exception& e) {
        throw std::runtime_error("Error during authentication: " + NetworkUtils::describe(e));
    }
}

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
        co_return NetworkUtils::decodeObject(response.body);
    } catch (const std::exception& e) {
        Log::line("Error fetching user info: " + NetworkUtils::describe(e));
        co_return std::nullopt;
    }
}
