/*
 * Carries out one described request: reads the session, runs the optional check, sends, compares
 * the status with the accepted ones and hands the reply to the caller's reader.
 */
#include "api/back_office_call.h"

#include "api/network_utils.h"
#include "helpers/log.h"
#include "model/read_rules.h"

#include <algorithm>
#include <stdexcept>

QCoro::Task<void> BackOfficeCall::run(BackOfficeRequest request,
                                      std::function<void(const HttpResponse&)> read) {
    const ApiSession session = co_await NetworkUtils::apiSession();
    if (request.precheck)
        request.precheck();
    std::optional<std::string> failure;
    try {
        if (!request.requestLine.empty())
            Log::line(request.requestLine + session.baseUrl + request.path);
        const HttpResponse response =
            co_await NetworkUtils::sendJson(request.method, session, request.path, request.body);
        // Logged before the status is judged, so the body of a refused reply shows up too.
        if (!request.replyLine.empty())
            Log::line(request.replyLine + response.body);
        if (std::find(request.accepted.begin(), request.accepted.end(), response.status) ==
            request.accepted.end())
            throw std::runtime_error(request.innerPrefix + std::to_string(response.status));
        // Reached only with an accepted status; what the reader throws takes the same path as a
        // refusal.
        read(response);
    } catch (const std::exception& e) {
        if (request.outerPrefix.empty())
            throw;
        // Prefixes nest: a refused 500 first becomes innerPrefix + "500", and the description of
        // that error follows outerPrefix.
        failure = request.outerPrefix + NetworkUtils::describe(e);
    }
    if (failure)
        throw std::runtime_error(*failure);
}

Json BackOfficeCall::decodeObject(const HttpResponse& response) {
    return NetworkUtils::decodeObject(response.body);
}
