#pragma once

#include "api/http_client.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One request of a back-office client and how its failures read.
struct BackOfficeRequest {
    HttpClient::Method method = HttpClient::Method::Get;
    // Appended to the base URL as it is, query included.
    std::string path;
    std::optional<Json> body;
    std::vector<int> accepted{200};
    // A refused status raises this + the status code.
    std::string innerPrefix;
    // Every failure after the credentials is thrown again as this + the
    // error's description; empty: failures pass through unchanged.
    std::string outerPrefix;
    // Console lines: this + the address before sending, this + the body of
    // every reply; empty: no line.
    std::string requestLine;
    std::string replyLine;
    // Runs once the credentials are read, before the request and outside the
    // wrapping: a check whose error reaches the caller as it is.
    std::function<void()> precheck;
};

// The request shape and failure style that the master-data, product and
// contact clients share. The base URL and token are read afresh (their
// errors, "Missing API credentials" among them, reach the caller
// unwrapped); `read` turns an accepted reply into the caller's result and
// runs under the same wrapping, so a reply that does not read fails like a
// refused one.
class BackOfficeCall {
public:
    static QCoro::Task<void> run(BackOfficeRequest request, std::function<void(const HttpResponse&)> read);

    // The reply's body decoded straight from its bytes; it must be a JSON object.
    static Json decodeObject(const HttpResponse& response);
};
