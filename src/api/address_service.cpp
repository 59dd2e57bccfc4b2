/*
 * Looks up zones, streets and buildings with HTTP GET requests and turns the JSON replies into
 * typed records. Each fetch builds its own query and hands the text to results(), which sends it,
 * has _parseResponse() check the reply and passes back the bare list; recordsOf() then maps that
 * list to records. No state is kept between calls, and the host is read from the settings for
 * every request, so a changed setting counts from the next one. An exception at any step ends the
 * coroutine and surfaces where the caller awaits it.
 */
#include "api/address_service.h"

#include "api/query_string.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"

#include <stdexcept>

namespace {

// Keeps the order of the reply. An exception from fromJson drops the whole list, not just the
// entry; an empty list gives an empty vector.
template <typename Record> std::vector<Record> recordsOf(const Json& results) {
    std::vector<Record> out;
    out.reserve(results.size());
    for (const Json& entry : results)
        out.push_back(Record::fromJson(entry));
    return out;
}

// An absent search and an empty one are the same: neither adds the parameter.
void addSearch(QueryString& query, const std::optional<std::string>& search) {
    if (search && !search->empty())
        query.add("search", *search);
}

} // namespace

std::string AddressService::endpoint() {
    std::string host = Settings::instance().getString(SettingsKeys::addressLookupHost, std::string());
    if (host.empty())
        throw std::runtime_error("The address-lookup host is not set");
    // Trailing slashes go first, so "host//" and "host" both end as "host/api.php".
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/api.php";
}

Json AddressService::_parseResponse(const HttpResponse& response) {
    if (response.status != 200)
        throw std::runtime_error("Failed to fetch data: " + std::to_string(response.status));
    Json reply = JsonUtil::parseOutside(response.body);
    // value() throws on anything but an object, hence the is_object() test before it. A missing
    // "status" reads as null, which differs from "success" and falls through to the error below.
    if (reply.is_object() && reply.value("status", Json()) == "success")
        return reply;
    // Stays null unless "data" is an object with a "message". A text message is then shown without
    // its JSON quotes, anything else as JSON: no message gives "API error: null".
    Json message;
    if (reply.is_object())
        if (const auto data = reply.find("data"); data != reply.end() && data->is_object())
            message = data->value("message", Json());
    throw std::runtime_error("API error: " +
                             (message.is_string() ? message.get<std::string>() : message.dump()));
}

// The query is taken by value because the coroutine suspends while the request runs, and a
// reference could outlive the caller's string.
QCoro::Task<Json> AddressService::results(std::string query, bool logReply) {
    const std::string url = endpoint() + "?" + query;
    const HttpResponse response = co_await HttpClient::send(HttpClient::Method::Get, url, HttpHeaders());
    Json reply = _parseResponse(response);
    if (logReply)
        Log::line(reply.dump());
    const Json& data = ReadRules::require(reply, "data");
    if (!data.is_object())
        throw JsonKindError("the reply's 'data' is not an object");
    // A value of its own, not a reference, since `reply` ends with this coroutine.
    Json list = ReadRules::require(data, "results");
    if (!list.is_array())
        throw JsonKindError("the reply's 'results' is not a list");
    co_return list;
}

QCoro::Task<std::vector<Zone>> AddressService::fetchZones(std::optional<std::string> search) {
    QueryString query;
    query.add("action", "zones");
    addSearch(query, search);
    const Json list = co_await results(query.text(), false);
    co_return recordsOf<Zone>(list);
}

QCoro::Task<std::vector<Street>> AddressService::fetchStreets(long long zoneNumber,
                                                              std::optional<std::string> search) {
    QueryString query;
    query.add("action", "streets").add("zone_number", zoneNumber);
    addSearch(query, search);
    const Json list = co_await results(query.text(), false);
    co_return recordsOf<Street>(list);
}

QCoro::Task<std::vector<Building>> AddressService::fetchBuildings(long long zoneNumber,
                                                                  long long streetNumber,
                                                                  std::optional<std::string> search) {
    QueryString query;
    query.add("action", "buildings").add("zone_number", zoneNumber).add("street_number", streetNumber);
    addSearch(query, search);
    // Only the buildings reply is logged; the other two levels pass false.
    const Json list = co_await results(query.text(), true);
    co_return recordsOf<Building>(list);
}
