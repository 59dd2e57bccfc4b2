/*
 * Loads one page of purchases and creates new ones. The page goes through BackOfficeCall::run with
 * a callback, while createPurchase fetches its own session and sends through NetworkUtils, so it
 * checks the status and wraps the errors itself.
 */
#include "api/purchase_service.h"

#include "api/back_office_call.h"
#include "api/network_utils.h"
#include "helpers/log.h"

namespace {
constexpr const char* kPath = "/connector/api/purchase";
}

QCoro::Task<PaginatedResponse<Purchase>> PurchaseService::fetchPurchasesWithDataTable(long long page,
                                                                                      long long perPage) {
    BackOfficeRequest request;
    // Page 2 with 25 entries gives "/connector/api/purchase?page=2&per_page=25".
    request.path =
        std::string(kPath) + "?page=" + std::to_string(page) + "&per_page=" + std::to_string(perPage);
    request.innerPrefix = "Failed to load purchases: ";
    request.outerPrefix = "Error fetching purchases: ";
    PaginatedResponse<Purchase> result;
    std::function<void(const HttpResponse&)> read = [&result](const HttpResponse& response) {
        result =
            PaginatedResponse<Purchase>::fromJson(BackOfficeCall::decodeObject(response), Purchase::fromJson);
    };
    co_await BackOfficeCall::run(std::move(request), std::move(read));
    co_return result;
}

QCoro::Task<Purchase> PurchaseService::createPurchase(Json purchase) {
    // Awaited outside the try, so a missing-credentials error keeps its own text and gets no
    // "Error creating purchase: " prefix.
    const ApiSession session = co_await NetworkUtils::apiSession();
    std::optional<std::string> failure;
    try {
        const HttpResponse response =
            co_await NetworkUtils::sendJson(HttpClient::Method::Post, session, kPath, std::move(purchase));
        // The refusal carries the server's answer: its validation text is
        // what the purchase screen shows.
        if (response.status != 200)
            throw std::runtime_error("Failed to create purchase: " + std::to_string(response.status) + " - " +
                                     response.body);
        const Json answer = BackOfficeCall::decodeObject(response);
        const auto data = answer.find("data");
        // An absent or null "data" is reported as missing. Another wrong kind, such as an empty
        // list, passes this test and is refused by the object check below; both errors are wrapped
        // in the catch block.
        if (data == answer.end() || data->is_null())
            throw std::runtime_error("Invalid API response: Missing 'data' key");
        Log::line("✅ Purchase created successfully");
        if (!data->is_object())
            throw JsonKindError(std::string("'data' is ") + data->type_name() + ", not an object");
        co_return Purchase::fromJson(*data);
    } catch (const std::exception& e) {
        failure = "Error creating purchase: " + NetworkUtils::describe(e);
    }
    // Reached only through the catch block, because success has already returned, so the text is
    // set whenever it is read here.
    throw std::runtime_error(*failure);
}
