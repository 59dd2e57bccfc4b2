#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class RequestWatch;

// Request headers in the order they are set.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the server answered, whatever its status.
struct HttpResponse {
    int status = 0;
    // The body as valid UTF-8 text (see decode): every text a server sends
    // may end in a message, a status map or a stored row.
    std::string body;
    // The Content-Type header of the answer ("" when none).
    std::string contentType;

    // Answer bytes as UTF-8 text, converted from the character set that the
    // Content-Type names (UTF-8 when it names none or one we do not know);
    // bytes that do not decode become U+FFFD.
    static std::string decode(std::string bytes, const std::string& contentType);
};

// A request that got no HTTP answer: refused connection, unknown host, a bad
// address, or no bytes moving for the inactivity limit. The text names the
// cause and never carries a header value or a body.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string& text, bool requestLeft = false)
        : std::runtime_error(text), m_requestLeft(requestLeft) {}
    // The request reached an open connection before the failure, so the
    // server may have acted on it.
    bool requestLeft() const { return m_requestLeft; }

private:
    bool m_requestLeft;
};

// One request per call, on a connection opened for it and closed after it:
// no connection, cookie or cache outlives the call. The request carries the
// caller's headers and, of its own, only Host, Content-Length (when there is
// a body) and "Connection: close"; the target goes out exactly as formed.
// Redirects are not followed (a 3xx is handed back as it is), so the bearer
// token only ever goes to the address the caller formed. Certificate errors
// are never ignored.
class HttpClient {
public:
    enum class Method { Get, Post, Put, Delete };

    // Sends the request and gives the answer; throws HttpError when there is
    // none. The request is aborted only when no bytes move for the inactivity
    // limit (setting httpInactivityTimeoutSeconds), so a long download that
    // keeps moving still completes.
    // A watch, when given, is told when the request's first bytes are
    // written; stopped before that, the request never leaves and the
    // HttpError says it did not.
    static QCoro::Task<HttpResponse> send(Method method, std::string url, HttpHeaders headers,
                                          std::optional<std::string> body = std::nullopt,
                                          RequestWatch* watch = nullptr);
    // The same, also aborted when the whole answer is not in within
    // `limitMs`, however the bytes move.
    static QCoro::Task<HttpResponse> sendWithin(int limitMs, Method method, std::string url,
                                                HttpHeaders headers, std::optional<std::string> body);

    // A GET whose answer body is handed back as the bytes received (a
    // picture, not text); otherwise as send.
    static QCoro::Task<HttpResponse> getBytes(std::string url);

    // The inactivity limit in milliseconds, read from the settings at each call.
    static int inactivityTimeoutMs();

    static const char* methodName(Method method);

    // Throws HttpError (with the text send would give) when the address is
    // not an absolute http or https address with a host and a valid port.
    static void checkAddress(const std::string& url);

    // The address as console lines may show it: any user information
    // ("user:password@") before the host is left out.
    static std::string displayAddress(const std::string& url);

private:
    static QCoro::Task<HttpResponse> exchangeBytes(Method method, std::string url, HttpHeaders headers,
                                                   std::optional<std::string> body, int limitMs = 0,
                                                   RequestWatch* watch = nullptr);
};
