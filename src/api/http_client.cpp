/*
 * Writes an HTTP/1.1 request as text, lets one HttpExchange carry it and hands back the answer.
 * The three sending methods all go through exchangeBytes, which takes the address apart, builds
 * the request, starts the exchange and waits for its finished signal. Text answers then pass
 * through HttpResponse::decode, while getBytes leaves the body untouched. No state is kept between
 * calls, and an exchange without an answer ends as an HttpError.
 */
#include "api/http_client.h"

#include "api/http_exchange.h"
#include "api/request_watch.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// The character set named in a Content-Type, in lower case and without quotes, or empty when none
// is named: 'text/html; Charset="ISO-8859-1"' gives "iso-8859-1".
std::string charsetOf(const std::string& contentType) {
    std::string lower = contentType;
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string value = lower.substr(at + 8);
    const auto end = value.find_first_of("; ");
    if (end != std::string::npos)
        value.resize(end);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return value;
}

// Length of the well-formed UTF-8 sequence at `at`, 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF count as
// ill-formed).
size_t utf8SequenceAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        // The narrowed second byte does the range checks: after E0 it starts at A0 to shut out
        // overlong forms, and after ED it ends at 9F to shut out surrogates. The four-byte leads
        // F0 and F4 are bounded likewise, against overlong forms and values past U+10FFFF.
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as ill-formed, and this test also keeps the
    // reads below inside the string.
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// The text unchanged when it is well-formed UTF-8 (the usual case, without a
// copy); otherwise each ill-formed byte becomes U+FFFD.
std::string validUtf8(std::string text) {
    size_t at = 0;
    // This pass only looks for the first bad byte; the copy is made from there on if there is one.
    // An "a" followed by the cut-off bytes E2 82 stops at index 1 and becomes "a" and two
    // replacement marks, one for each byte.
    while (at < text.size()) {
        const size_t length = utf8SequenceAt(text, at);
        if (length == 0)
            break;
        at += length;
    }
    if (at == text.size())
        return text;
    std::string out = text.substr(0, at);
    while (at < text.size()) {
        const size_t length = utf8SequenceAt(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// Lets a unique_ptr own a QObject that is deleted when control is back in the event loop.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The parts of an absolute http(s) address. The request target is taken as
// written (no slash added, removed or merged); only bytes that may not stand
// in a request line (blanks, controls, non-ASCII and a few marks) are
// percent-escaped, as browsers do.
struct Address {
    bool tls = false;
    std::string host;
    quint16 port = 80;
    // Keeps the port and the IPv6 brackets as written, while host holds the bare name for the
    // connection.
    std::string hostHeader;
    std::string target;
};

// Splits the address from left to right and throws HttpError at the first part that does not fit.
// After the scheme, "name@host:8443/a b?x=1#top" gives the host "host", the port 8443, the Host
// header "host:8443" and the target "/a%20b?x=1".
Address parseAddress(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        throw HttpError("Request failed: the address is not an absolute http or https address");
    std::string scheme = url.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    Address a;
    if (scheme == "https")
        a.tls = true;
    else if (scheme != "http")
        throw HttpError("Request failed: protocol \"" + scheme + "\" is unknown");
    const auto authorityStart = schemeEnd + 3;
    auto authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // The last '@' is taken, so user information that itself contains one is removed whole.
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1); // user information is never sent
    a.hostHeader = authority;
    // Host, then an optional port; an IPv6 literal stands in brackets.
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            throw HttpError("Request failed: invalid host in the address");
        // For "[::1]:8443" the closing bracket is at index 4, so the host is "::1" and the port
        // text is "8443".
        a.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            portText = authority.substr(close + 2);
    } else {
        // Without a colon, rfind gives npos and substr takes the whole authority as the host.
        const auto colon = authority.rfind(':');
        a.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
    }
    if (a.host.empty())
        throw HttpError("Request failed: no host in the address");
    // This QUrl serves only to validate the host; the connection uses the text in a.host.
    QUrl hostCheck;
    hostCheck.setHost(QString::fromStdString(a.host), QUrl::StrictMode);
    if (!hostCheck.isValid() || hostCheck.host().isEmpty())
        throw HttpError("Request failed: invalid host in the address");
    a.port = a.tls ? 443 : 80;
    if (!portText.empty()) {
        const bool digits =
            std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); });
        // The limit of five digits keeps stol from overflowing. Text that is not a number becomes
        // -1 and fails the same range test as 0 or 70000.
        const long port = digits && portText.size() <= 5 ? std::stol(portText) : -1;
        if (port <= 0 || port > 65535)
            throw HttpError("Request failed: invalid port in the address");
        a.port = static_cast<quint16>(port);
    } else if (const auto colon = a.hostHeader.rfind(':');
               colon != std::string::npos && colon + 1 == a.hostHeader.size()) {
        a.hostHeader.pop_back(); // "host:" with an empty port
    }
    std::string rest = url.substr(authorityEnd);
    if (const auto hash = rest.find('#'); hash != std::string::npos)
        rest.resize(hash);
    // A request line needs a path, so an empty one becomes "/" and "?a=1" becomes "/?a=1".
    if (rest.empty() || rest[0] == '?')
        rest.insert(rest.begin(), '/');
    static const char* hex = "0123456789ABCDEF";
    for (const char ch : rest) {
        const auto c = static_cast<unsigned char>(ch);
        // The percent sign is not in the list, so escapes already in the address are not escaped
        // twice. A blank becomes "%20" and the byte C3 becomes "%C3".
        if (c <= 0x20 || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos) {
            a.target += '%';
            a.target += hex[c >> 4];
            a.target += hex[c & 0x0F];
        } else {
            a.target += ch;
        }
    }
    return a;
}

} // namespace

std::string HttpResponse::decode(std::string bytes, const std::string& contentType) {
    const std::string charset = charsetOf(contentType);
    // Text declared as UTF-8 skips the detour through QString. A set the decoder does not know
    // falls through to the UTF-8 check as well.
    if (!charset.empty() && charset != "utf-8" && charset != "utf8") {
        QStringDecoder decoder(charset.c_str());
        if (decoder.isValid()) {
            // Undecodable input becomes U+FFFD; the UTF-8 encoding of the
            // result is valid whatever came in.
            const QString decoded =
                decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
            return decoded.toStdString();
        }
    }
    return validUtf8(std::move(bytes));
}

const char* HttpClient::methodName(Method method) {
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    }
    return "GET";
}

std::string HttpClient::displayAddress(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const auto authorityStart = schemeEnd + 3;
    // npos is the largest size value, so min turns "no delimiter found" into the end of the
    // address.
    const auto authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    // The search starts just before the path, so an '@' in the path or query is not taken for the
    // end of user information: "name@host/a@b" after the scheme becomes "host/a@b".
    const auto at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return url;
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

void HttpClient::checkAddress(const std::string& url) {
    // The parts are discarded; only the exceptions matter here.
    parseAddress(url);
}

int HttpClient::inactivityTimeoutMs() {
    const long long seconds = Settings::instance().getInt(SettingsKeys::httpInactivityTimeoutSeconds,
                                                          SettingsKeys::httpInactivityTimeoutSecondsDefault);
    // 0 or less would switch the limit off; a silent server must never hold a
    // cashier for ever, so the default holds then.
    const long long effective = seconds > 0 ? seconds : SettingsKeys::httpInactivityTimeoutSecondsDefault;
    // Capped at one day before the multiplication: 86400 s give 86400000 ms, which fits an int.
    return static_cast<int>(std::min<long long>(effective, 24 * 3600) * 1000);
}

QCoro::Task<HttpResponse> HttpClient::send(Method method, std::string url, HttpHeaders headers,
                                           std::optional<std::string> body, RequestWatch* watch) {
    HttpResponse response =
        co_await exchangeBytes(method, std::move(url), std::move(headers), std::move(body), 0, watch);
    response.body = HttpResponse::decode(std::move(response.body), response.contentType);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::sendWithin(int limitMs, Method method, std::string url,
                                                 HttpHeaders headers, std::optional<std::string> body) {
    HttpResponse response =
        co_await exchangeBytes(method, std::move(url), std::move(headers), std::move(body), limitMs);
    response.body = HttpResponse::decode(std::move(response.body), response.contentType);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::getBytes(std::string url) {
    // Not decoded, because replacing ill-formed UTF-8 would destroy picture data.
    co_return co_await exchangeBytes(Method::Get, std::move(url), {}, std::nullopt);
}

QCoro::Task<HttpResponse> HttpClient::exchangeBytes(Method method, std::string url, HttpHeaders headers,
                                                    std::optional<std::string> body, int limitMs,
                                                    RequestWatch* watch) {
    const Address address = parseAddress(url);
    // A stop made before this call would not be signalled again, so it is checked here. There is
    // no suspension between this check and setWatch below.
    if (watch && watch->stopped())
        throw HttpError("Request not sent: it was stopped before it left");
    std::string request = std::string(methodName(method)) + " " + address.target + " HTTP/1.1\r\n";
    request += "Host: " + address.hostHeader + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // A POST or PUT without a body still announces a length of 0, while a GET or DELETE without
    // one sends no length.
    if (body || method == Method::Post || method == Method::Put)
        request += "Content-Length: " + std::to_string(body ? body->size() : 0) + "\r\n";
    request += "Connection: close\r\n\r\n";
    if (body)
        request += *body;

    // Dropped with deleteLater: this coroutine resumes inside the exchange's
    // finished signal, where deleting it at once is not safe.
    std::unique_ptr<HttpExchange, LaterDeleter> exchange(
        new HttpExchange(address.host, address.port, address.tls, std::move(request), inactivityTimeoutMs()));
    // Deadline and watch have to be set before start, which arms the deadline timer and opens the
    // connection.
    exchange->setDeadline(limitMs);
    exchange->setWatch(watch);
    exchange->start();
    co_await qCoro(exchange.get(), &HttpExchange::finished);
    // requestWritten travels in the HttpError as requestLeft, so a caller can tell whether the
    // server may have acted on the request.
    if (exchange->failed())
        throw HttpError(exchange->error(), exchange->requestWritten());
    co_return exchange->takeResponse();
}
