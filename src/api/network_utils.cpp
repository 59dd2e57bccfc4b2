/*
 * Supplies the parts of a REST call: credentials decoded from stored text, the saved token, the
 * headers, the sending and the decoding of the answer. apiSession joins base URL and token,
 * sendJson encodes a body and passes it to sendText, and sendText builds the headers and URL for
 * HttpClient::send. The class keeps no state of its own between these steps.
 */
#include "api/network_utils.h"

#include "api/api_credentials.h"
#include "helpers/outside_json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/auth_requirements.h"

#include <stdexcept>

bool NetworkUtils::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Strict parsing makes a malformed text an invalid URL instead of letting QUrl repair it, so the
// other overload refuses it.
bool NetworkUtils::isWebAddress(const std::string& url) {
    return isWebAddress(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

Json NetworkUtils::credentialsFromAuthData(const std::string& text) {
    // These two texts are caught before the try, so their error goes out without the prefix added
    // in the catch block. An empty list written as "[ ]" gets past this comparison and fails
    // further down, with the prefix.
    if (text.empty() || text == "[]")
        throw std::runtime_error("Failed to fetch authentication data");
    Json row;
    try {
        const Json decoded = JsonUtil::parseOutside(text);
        // A single object is taken as the row itself. Of a list only the first element is used.
        if (decoded.is_object()) {
            row = decoded;
        } else if (decoded.is_array()) {
            if (decoded.empty())
                throw std::runtime_error("Auth data is an empty list");
            row = decoded[0];
        } else {
            throw std::runtime_error("Unexpected data format: " + decoded.dump());
        }
        const AuthRequirements auth = AuthRequirements::fromMap(row);
        return Json{
            {"baseUrl", auth.networkUrl}, {"clientId", auth.clientId}, {"clientSecret", auth.clientSecret}};
    } catch (const std::exception& e) {
        throw std::runtime_error("Error parsing JSON in AuthRequirements: " + describe(e));
    }
}

QCoro::Task<Json> NetworkUtils::getAuthCredentials() {
    const std::string text = co_await ApiCredentials::installed().authData();
    co_return credentialsFromAuthData(text);
}

std::optional<std::string> NetworkUtils::savedToken() {
    return Settings::instance().getSealed(SettingsKeys::token);
}

HttpHeaders NetworkUtils::jsonHeaders(const std::string& token) {
    return {{"Content-Type", "application/json"},
            {"Accept", "application/json"},
            {"Authorization", "Bearer " + token}};
}

QCoro::Task<ApiSession> NetworkUtils::apiSession() {
    const Json credentials = co_await getAuthCredentials();
    const std::optional<std::string> token = savedToken();
    // The map is const, and operator[] on a const Json requires the key to exist, so contains has
    // to come first.
    const Json* baseUrl = credentials.contains("baseUrl") ? &credentials["baseUrl"] : nullptr;
    if (!baseUrl || !baseUrl->is_string() || !token)
        throw std::runtime_error("Missing API credentials");
    co_return ApiSession{baseUrl->get<std::string>(), *token};
}

QCoro::Task<HttpResponse> NetworkUtils::sendJson(HttpClient::Method method, ApiSession session,
                                                 std::string path, std::optional<Json> body,
                                                 HttpHeaders extraHeaders, RequestWatch* watch) {
    // An absent body stays absent, whereas a body holding JSON null is sent as the text "null".
    std::optional<std::string> encoded;
    if (body)
        encoded = body->dump();
    co_return co_await sendText(method, std::move(session), std::move(path), std::move(encoded),
                                std::move(extraHeaders), watch);
}

QCoro::Task<HttpResponse> NetworkUtils::sendText(HttpClient::Method method, ApiSession session,
                                                 std::string path, std::optional<std::string> body,
                                                 HttpHeaders extraHeaders, RequestWatch* watch) {
    HttpHeaders headers = jsonHeaders(session.token);
    // The extra headers are appended, not merged: one that repeats a standard name becomes a
    // second entry and does not replace the first.
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    co_return co_await HttpClient::send(method, session.baseUrl + path, std::move(headers), std::move(body),
                                        watch);
}

Json NetworkUtils::decodeObject(const std::string& body) {
    Json decoded = JsonUtil::parseOutside(body);
    if (!decoded.is_object())
        throw std::runtime_error("Expected a JSON object, got " + std::string(decoded.type_name()));
    return decoded;
}

std::string NetworkUtils::describe(const std::exception& error) {
    return JsonUtil::exceptionText(error);
}
