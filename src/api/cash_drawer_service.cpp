/*
 * Sends one cash drawer opening to the back office and reports the outcome as a small status map.
 * Credentials and token are checked first, then the address, and only then is anything posted.
 */
#include "api/cash_drawer_service.h"

#include "api/http_client.h"
#include "api/network_utils.h"
#include "helpers/log.h"

QCoro::Task<Json> CashDrawerService::insertCashDrawer(CashDrawerModel drawer) {
    const Json credentials = co_await NetworkUtils::getAuthCredentials();
    const std::optional<std::string> token = NetworkUtils::savedToken();
    const auto base = credentials.find("baseUrl");
    // A missing base URL or token is answered with a map, not an exception, and nothing is sent.
    if (base == credentials.end() || !base->is_string() || !token)
        co_return Json{{"status", "error"}, {"message", "Missing API credentials"}};
    const ApiSession session{base->get<std::string>(), *token};
    // An absent reason goes out as null, so the body has the same four keys each time.
    Json body = {{"username", drawer.username},
                 {"reason", JsonUtil::orNull(drawer.reason)},
                 {"opening_date", drawer.openingDateString()},
                 {"opening_time", drawer.openingTimeString()}};
    const std::string path = "/connector/api/cash-drawer";
    // A stored address that is no address at all is thrown, not reported as
    // a network error: the opening then counts as not synchronised.
    HttpClient::checkAddress(session.baseUrl + path);
    try {
        Log::line("📤 Posting cash drawer to API: " + HttpClient::displayAddress(session.baseUrl + path));
        const HttpResponse response =
            co_await NetworkUtils::sendJson(HttpClient::Method::Post, session, path, std::move(body));
        // Only 201 counts as saved; a 200 is logged with its body and reported as an error.
        if (response.status == 201)
            co_return Json{{"status", "success"}, {"message", "Cash drawer saved successfully"}};
        Log::line("❌ API error: " + response.body);
        co_return Json{{"status", "error"}, {"message", "Failed to save cash drawer"}};
    } catch (const std::exception& e) {
        // A failure while sending ends here as a map, so the caller has to look at "status" and
        // cannot rely on an exception.
        const std::string error = NetworkUtils::describe(e);
        Log::line("❌ Network error: " + error);
        co_return Json{{"status", "error"}, {"message", "Network error: " + error}};
    }
}
