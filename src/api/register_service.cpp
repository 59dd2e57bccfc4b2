/*
 * Asks the back office about cash registers, opens and closes them, and reshapes its register
 * answers into report maps. Each operation reads the base URL and token first, outside its try
 * block, so those errors are thrown; later exceptions become an "error" object. Creating and
 * closing share `postForObject`, while the current and the past report share `report`, which
 * passes the decoded answer to `buildReport`. The class has no fields, so calls depend on each
 * other only through the server.
 */
#include "api/register_service.h"

#include "api/http_client.h"
#include "api/network_utils.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/register_model.h"

#include <stdexcept>

using Method = HttpClient::Method;

namespace {

// A value as the server sent it, or the fallback when absent or null.
Json orDefault(const Json& object, const char* key, Json fallback) {
    // A null member counts as missing, so {"a": null} gives the fallback. Other values are copied
    // unchanged, whatever their kind.
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? fallback : *it;
}

// An object member that must be an object when present; absent or null give
// an empty object.
Json objectOrEmpty(const Json& object, const char* key) {
    // The fallback covers only absent and null; a list or a text under the key throws instead of
    // passing for empty.
    const Json value = orDefault(object, key, Json::object());
    if (!value.is_object())
        throw JsonKindError(std::string("'") + key + "' is " + value.type_name() + ", not an object");
    return value;
}

// The register report keys, in the order the reports list them, and whether
// the past report has them too.
struct ReportKey {
    const char* key;
    // False keeps the key out of the past report; the current report has them all.
    bool inPast;
};

} // namespace

// Whatever the model's reader yields no number for counts as 0, including the null that
// `orDefault` gives for a missing amount. The sums below therefore need no checks of their own.
double RegisterService::lenientNumber(const Json& value) {
    return RegisterModel::_toDouble(&value).value_or(0);
}

// Works in three stages: check the parts the report needs, work out the derived values (user name,
// online total, credit sale), then pair a list of values with a list of keys by position. Any part
// of the wrong kind throws, so no partial report is returned.
Json RegisterService::buildReport(const Json& answer, bool past) {
    if (!answer.is_object())
        throw JsonKindError("the register answer is not an object");
    // `at` throws when the key is missing, so the register details are compulsory.
    const Json& rd = answer.at("register_details");
    if (!rd.is_object())
        throw JsonKindError(std::string("'register_details' is ") + rd.type_name() + ", not an object");
    // Indexing a const object with a missing key is undefined, hence the `contains` test. An
    // absent "payment_types" becomes null and fails the next check, whereas "details" below may be
    // absent.
    const Json pt = answer.contains("payment_types") ? answer["payment_types"] : Json();
    if (!pt.is_object())
        throw JsonKindError(std::string("'payment_types' is ") + pt.type_name() + ", not an object");
    const Json d = objectOrEmpty(answer, "details");
    // The default for amounts is the text "0.00", not the number 0. Amounts that are present are
    // passed on in the form the server sent.
    const auto zero = Json("0.00");

    // "admin" stands in only for an absent or null name. A present name is trimmed: for " till 2 "
    // b is 1 and e is 6, so six characters remain. A name of blanks only becomes empty, not
    // "admin".
    std::string username = "admin";
    if (auto it = rd.find("user_name"); it != rd.end() && !it->is_null()) {
        if (!it->is_string())
            throw JsonKindError("'user_name' is not text");
        username = it->get<std::string>();
        const auto b = username.find_first_not_of(" \t\r\n");
        const auto e = username.find_last_not_of(" \t\r\n");
        username = b == std::string::npos ? std::string() : username.substr(b, e - b + 1);
    }

    // The total is added up as numbers, while the breakdown keeps each amount as sent, or "0.00"
    // when there is none.
    double online = 0;
    Json breakdown = Json::object();
    // Amount and label are matched by number: "total_custom_pay_3" belongs to "custom_pay_3". All
    // seven labels must be text, even for a type without an amount. Types with the same label
    // share one breakdown entry, which holds the later amount, while the total counts both.
    for (int i = 1; i <= 7; ++i) {
        const std::string n = std::to_string(i);
        const std::string totalKey = "total_custom_pay_" + n;
        online += lenientNumber(orDefault(rd, totalKey.c_str(), Json()));
        const std::string labelKey = "custom_pay_" + n;
        const Json label = orDefault(pt, labelKey.c_str(), Json());
        // A breakdown entry is keyed by its label; one without a text label
        // cannot be written, so the whole report cannot be read.
        if (!label.is_string())
            throw JsonKindError("payment type label '" + labelKey + "' is not text");
        breakdown[label.get<std::string>()] = orDefault(rd, totalKey.c_str(), zero);
    }

    Json creditSale = zero;
    // The past report does not read the transaction details at all, so a value of the wrong kind
    // there cannot make it fail.
    const Json transactionDetails = past ? Json::object() : objectOrEmpty(d, "transaction_details");
    if (!past) {
        // Credit sales are what remains of all sales after the register's own sales and the credit
        // it received: 1500 - 1200 - 50 gives 250. The past report keeps "0.00".
        const double credit = lenientNumber(orDefault(transactionDetails, "total_sales", Json())) -
                              lenientNumber(orDefault(rd, "total_sale", Json())) -
                              lenientNumber(orDefault(rd, "current_register_credit_received", Json()));
        creditSale = JsonUtil::fixed2(credit);
    }

    // The order here must match `keys` below entry by entry, as position is the only link between
    // them. The fallbacks differ on purpose of kind: null for the running order, closing time and
    // location name, an empty text for the opening time, "0.00" for amounts and an empty list for
    // product details.
    const Json values[] = {
        answer.contains("runningOrder") ? answer["runningOrder"] : Json(),
        orDefault(rd, "open_time", Json("")),
        rd.contains("closed_at") ? rd["closed_at"] : Json(),
        rd.contains("location_name") ? rd["location_name"] : Json(),
        username,
        "user",
        JsonUtil::fixed2(lenientNumber(orDefault(rd, "initial_amount", Json()))),
        orDefault(rd, "total_cash", zero),
        orDefault(rd, "total_cash_refund", zero),
        orDefault(rd, "total_refund", zero),
        orDefault(rd, "credit_received", zero),
        orDefault(rd, "supplier_payment", zero),
        orDefault(rd, "total_card", zero),
        orDefault(rd, "total_card_refund", zero),
        JsonUtil::fixed2(online),
        Json::array({breakdown}),
        creditSale,
        orDefault(rd, "total_sale", zero),
        JsonUtil::fixed2(lenientNumber(orDefault(rd, "cash_in_hand", Json()))),
        orDefault(d, "product_details", Json::array()),
        orDefault(rd, "total_expense", zero),
        orDefault(rd, "total_cash_expense", zero),
        orDefault(d, "product_details_by_brand", Json::array()),
        orDefault(d, "types_of_service_details", Json::array()),
        transactionDetails,
    };
    // Several report names differ from the server's, such as "total_card" becoming
    // "total_card_sales", so compare both tables by position and not by name. Nine of the 25 rows
    // are marked false, which leaves 16 for the past report.
    static const ReportKey keys[] = {
        {"running_order", true},
        {"open_date", true},
        {"closed_date", true},
        {"name", true},
        {"username", true},
        {"user_type", true},
        {"opening_balance", true},
        {"total_cash_sales", true},
        {"total_cash_refund", true},
        {"total_refund", false},
        {"credit_received", false},
        {"supplier_payment", false},
        {"total_card_sales", true},
        {"total_card_refund", true},
        {"total_online_sales", true},
        {"online_sales_breakdown", true},
        {"credit_sale", true},
        {"total_sale", true},
        {"expected_cash_in_hand", true},
        {"product_details", false},
        {"total_expense", false},
        {"expense_by_cash", false},
        {"product_details_by_brand", false},
        {"types_of_service_details", false},
        {"transaction_details", false},
    };
    // Catches an entry added to only one of the tables. Two entries swapped in one table would
    // still compile and put values under the wrong keys.
    static_assert(std::size(keys) == std::size(values));
    Json report = Json::object();
    for (size_t i = 0; i < std::size(keys); ++i)
        if (!past || keys[i].inPast)
            report[keys[i].key] = values[i];
    return report;
}

// Looked up anew for each operation, so a changed address takes effect with the next call.
QCoro::Task<std::string> RegisterService::baseUrl() {
    const Json credentials = co_await NetworkUtils::getAuthCredentials();
    auto it = credentials.find("baseUrl");
    if (it == credentials.end() || !it->is_string())
        throw std::runtime_error("Missing API base URL");
    co_return it->get<std::string>();
}

// Turns a missing token into an exception, so callers can build their session without a check.
std::string RegisterService::token() {
    const auto token = NetworkUtils::savedToken();
    if (!token)
        throw std::runtime_error("Missing API token");
    return *token;
}

// Asks for open registers first and for closed ones only when that gives no open register, so the
// second request is often saved.
QCoro::Task<Json> RegisterService::getCurrentRegister(long long locationId) {
    const std::string base = co_await baseUrl();
    // Stays outside the try block: a missing URL or token must reach the caller as an exception
    // and not as an "error" object.
    const ApiSession session{base, token()};
    const std::string id = std::to_string(locationId);
    try {
        const std::string openPath =
            "/connector/api/register-report?status=open&location_id=" + id + "&userCheck=true";
        const HttpResponse open = co_await NetworkUtils::sendJson(Method::Get, session, openPath);
        // A refusal is returned with its status before the body is parsed, so an error page cannot
        // turn it into a parsing failure.
        if (open.status != 200)
            co_return Json{{"error", "Failed to fetch open register data"}, {"status", open.status}};
        const Json openList = JsonUtil::parseOutside(open.body);
        if (!openList.is_array())
            throw JsonKindError("the open-register answer is not a list");
        // Only the last entry decides. If its "closed_date" is absent or null the register is
        // open; with a date there, or with an empty list, the closed registers are asked for.
        if (!openList.empty()) {
            const Json& last = openList.back();
            if (!last.is_object())
                throw JsonKindError("a register entry is not an object");
            if (!last.contains("closed_date") || last["closed_date"].is_null())
                co_return Json{{"register_open", true}};
        }
        const std::string closedPath = "/connector/api/register-report?status=close&location_id=" + id;
        const HttpResponse closed = co_await NetworkUtils::sendJson(Method::Get, session, closedPath);
        if (closed.status != 200)
            co_return Json{{"error", "Failed to fetch closed register data"}, {"status", closed.status}};
        const Json closedList = JsonUtil::parseOutside(closed.body);
        if (!closedList.is_array())
            throw JsonKindError("the closed-register answer is not a list");
        // Stays null when there is no closed register or its last entry lacks the amount, so the
        // key is present in the answer either way.
        Json cash = nullptr;
        if (!closedList.empty()) {
            if (!closedList.back().is_object())
                throw JsonKindError("a register entry is not an object");
            cash = closedList.back().value("cash_returned_to_cash_box", Json());
        }
        co_return Json{{"register_open", false}, {"cash_returned_to_cash_box", cash}};
    } catch (const std::exception& e) {
        co_return Json{{"error", NetworkUtils::describe(e)}};
    }
}

// Passes false for logging, so the body of an opening request is not written to the log here.
QCoro::Task<Json> RegisterService::createRegister(long long locationId, double initialAmount) {
    Json body = {{"location_id", locationId}, {"initial_amount", initialAmount}};
    co_return co_await postForObject("/connector/api/cash-register", std::move(body),
                                     "Failed to create register", false);
}

QCoro::Task<Json> RegisterService::closeRegister(long long locationId, double closingAmount,
                                                 double cashDeposited, double balanceRetained,
                                                 double differenceNoticed) {
    Json body = {{"closing_amount", closingAmount},
                 {"cash_deposited", cashDeposited},
                 {"balance_retained", balanceRetained},
                 {"difference_noticed", differenceNoticed},
                 {"location_id", locationId}};
    co_return co_await postForObject("/connector/api/close-register", std::move(body),
                                     "Failed to close register", true);
}

// `path` and `body` are taken by value because the coroutine must own them across its waits.
// `failure` is a bare pointer and must stay valid as long; both callers pass a string literal.
QCoro::Task<Json> RegisterService::postForObject(std::string path, Json body, const char* failure,
                                                 bool logBody) {
    const std::string base = co_await baseUrl();
    const ApiSession session{base, token()};
    try {
        // Must come before the send, which moves `body` away.
        if (logBody)
            Log::line("📤 Close register request: " + body.dump());
        const HttpResponse response =
            co_await NetworkUtils::sendJson(Method::Post, session, path, std::move(body));
        // A body that does not decode ends in the catch below, even after a 200 or 201. For other
        // statuses the body is returned as raw text, undecoded.
        if (response.status == 200 || response.status == 201)
            co_return NetworkUtils::decodeObject(response.body);
        co_return Json{{"error", failure}, {"status", response.status}, {"body", response.body}};
    } catch (const std::exception& e) {
        co_return Json{{"error", NetworkUtils::describe(e)}};
    }
}

// Hands on the task of `report` without awaiting it; the flag alone separates this from the past
// report.
QCoro::Task<Json> RegisterService::openedRegister(long long locationId) {
    return report(locationId, false);
}

QCoro::Task<Json> RegisterService::openedPastRegister(long long locationId) {
    return report(locationId, true);
}

QCoro::Task<Json> RegisterService::report(long long locationId, bool past) {
    const std::string base = co_await baseUrl();
    const ApiSession session{base, token()};
    // For location 4 the past report asks "?getPastRegister=true&location_id=4"; the current one
    // puts "openRegister" in the same place.
    const std::string path = std::string("/connector/api/current-register?") +
                             (past ? "getPastRegister" : "openRegister") +
                             "=true&location_id=" + std::to_string(locationId);
    try {
        if (past)
            Log::line("📡 Past register request: " + HttpClient::displayAddress(base + path));
        const HttpResponse response = co_await NetworkUtils::sendJson(Method::Get, session, path);
        // Decoded before the status is looked at, so an unreadable body gives "error" whatever the
        // status. A readable answer with another status, or without register details, gives
        // "register_open": false.
        const Json answer = NetworkUtils::decodeObject(response.body);
        if (past)
            Log::line("📡 Past register response: " + response.body);
        Log::line("📜 Parsed JSON Response: " + answer.dump());
        if (response.status == 200 && answer.contains("register_details") &&
            !answer["register_details"].is_null())
            co_return Json{{"register_open", true}, {"data", Json::array({buildReport(answer, past)})}};
        co_return Json{{"register_open", false}};
    } catch (const std::exception& e) {
        co_return Json{{"error", NetworkUtils::describe(e)}};
    }
}
