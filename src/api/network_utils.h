#pragma once

#include "api/http_client.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>

// Base URL and token of one REST call, read afresh for it.
struct ApiSession {
    std::string baseUrl;
    std::string token;
};

// What every back-office REST client shares: the stored credentials, the
// saved token, the request shape and the error text. Each client keeps its
// own checks, texts and wrapping.
class NetworkUtils {
public:
    // {"baseUrl", "clientId", "clientSecret"} from the first stored
    // auth_requirements row (ApiCredentials::installed()), read at every call. Throws
    // "Failed to fetch authentication data" when none is stored, and
    // "Error parsing JSON in AuthRequirements: ..." when the stored text
    // cannot be read. The client secret is in clear here: memory only.
    static QCoro::Task<Json> getAuthCredentials();

    // The credentials map from the controller's text (see above).
    static Json credentialsFromAuthData(const std::string& text);

    // An address a web page may be opened at: http or https with a host.
    // Anything else (file, javascript, data, no scheme) would open this
    // computer's files or run script outside any site.
    static bool isWebAddress(const QUrl& url);
    static bool isWebAddress(const std::string& url);

    // The saved token (setting "token"), none when unset or unreadable.
    static std::optional<std::string> savedToken();

    // "Content-Type" and "Accept" "application/json", "Authorization"
    // "Bearer " + token.
    static HttpHeaders jsonHeaders(const std::string& token);

    // The base URL of the credentials and the saved token; throws "Missing
    // API credentials" when either is absent (an empty stored URL passes).
    static QCoro::Task<ApiSession> apiSession();

    // One JSON request: the base URL with the path appended as plain text,
    // the three headers, the body's JSON encoding (key order kept, reals with
    // a fraction), and `extraHeaders` after the three. Throws HttpError when
    // no answer arrives. `watch` as HttpClient::send.
    static QCoro::Task<HttpResponse> sendJson(HttpClient::Method method, ApiSession session, std::string path,
                                              std::optional<Json> body = std::nullopt,
                                              HttpHeaders extraHeaders = {}, RequestWatch* watch = nullptr);

    // sendJson with the body encoded already.
    static QCoro::Task<HttpResponse> sendText(HttpClient::Method method, ApiSession session, std::string path,
                                              std::optional<std::string> body, HttpHeaders extraHeaders = {},
                                              RequestWatch* watch = nullptr);

    // The answer decoded as JSON; it must be an object (otherwise throws the
    // decoder's error or "Expected a JSON object").
    static Json decodeObject(const std::string& body);

    // How a caught error is put into a text: "Exception: " + its message.
    static std::string describe(const std::exception& error);
};
