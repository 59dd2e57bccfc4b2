/*
 * Reads a product's opening stock from the back office as flat lines and posts changed lines back.
 * The fetch describes its request and hands it, with a reading callback, to BackOfficeCall::run;
 * the callback checks the answer's shape and fills a local vector that the coroutine then returns.
 * The save takes the session and sends the body itself, treating a status other than 200 as a
 * failure.
 */
#include "api/stock_service.h"

#include "api/back_office_call.h"
#include "api/network_utils.h"
#include "helpers/log.h"

namespace {

Json stockLine(const Json& element) {
    if (!element.is_object())
        throw JsonKindError(std::string("a stock line is ") + element.type_name() + ", not an object");
    Json line;
    // Keys outside lineKeys are dropped: {"quantity": 5, "other": 1} becomes quantity 5 and eight
    // nulls.
    for (const char* key : StockService::lineKeys) {
        const auto it = element.find(key);
        line[key] = it == element.end() ? Json(nullptr) : *it;
    }
    return line;
}

// Location, then variation: their keys are not needed, the lines carry both.
std::vector<Json> flatten(const Json& purchases) {
    std::vector<Json> lines;
    for (const Json& byLocation : purchases) {
        if (!byLocation.is_object())
            throw JsonKindError(std::string("a location's stock is ") + byLocation.type_name() +
                                ", not an object");
        for (const Json& byVariation : byLocation) {
            // A variation that is not an array is passed over, while a location or line of the
            // wrong kind throws and fails the whole fetch. So {"1": {"7": [a, b], "8": null}, "2":
            // {"9": [c]}} gives a, b, c.
            if (!byVariation.is_array())
                continue;
            for (const Json& element : byVariation)
                lines.push_back(stockLine(element));
        }
    }
    return lines;
}

} // namespace

QCoro::Task<std::vector<Json>> StockService::fetchPurchaseStocks(long long productId) {
    BackOfficeRequest request;
    request.path = "/connector/api/opening-stock-add/" + std::to_string(productId);
    request.innerPrefix = "Failed to fetch purchase stocks: ";
    request.outerPrefix = "Error fetching purchase stocks: ";
    request.requestLine = "📡 Fetching purchase stocks from API: ";
    std::vector<Json> lines;
    // Capturing `lines` by reference holds because this coroutine's frame stays alive while it
    // awaits the run below.
    std::function<void(const HttpResponse&)> read = [&lines](const HttpResponse& response) {
        Log::line(response.body);
        const Json answer = BackOfficeCall::decodeObject(response);
        const auto data = answer.find("data");
        if (data == answer.end() || !data->is_object())
            throw std::runtime_error("Invalid API response format.");
        const auto purchases = data->find("purchases");
        // Absent purchases are no error: the caller gets an empty vector.
        if (purchases == data->end() || !purchases->is_object()) {
            Log::line("⚠️ No purchase data found.");
            return;
        }
        lines = flatten(*purchases);
        Log::line("✅ Fetched " + std::to_string(lines.size()) + " purchase records.");
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return lines;
}

QCoro::Task<void> StockService::saveProductStock(long long productId, Json stocks) {
    // Awaited outside the try, so missing credentials are not given the save prefix.
    const ApiSession session = co_await NetworkUtils::apiSession();
    const std::string path = "/connector/api/opening-stock-save";
    Json body;
    body["product_id"] = productId;
    body["stocks"] = std::move(stocks);
    std::optional<std::string> failure;
    try {
        Log::line("📡 Saving product stock to API: " + session.baseUrl + path);
        const std::optional<Json> sent = body;
        const HttpResponse response =
            co_await NetworkUtils::sendJson(HttpClient::Method::Post, session, path, sent);
        Log::line(body.dump());
        if (response.status != 200)
            throw std::runtime_error("Failed to save product stock: " + std::to_string(response.status));
        Log::line("✅ Product stock saved successfully.");
    } catch (const std::exception& e) {
        failure = "Error saving product stock: " + NetworkUtils::describe(e);
    }
    if (failure)
        throw std::runtime_error(*failure);
}
