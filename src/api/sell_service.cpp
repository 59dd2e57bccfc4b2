/*
 * Sends sells to the back office, deletes them and updates their shipping status. A sell is posted
 * in two steps: `prepareSell` fixes body, path, method and session, then `sendSell` sends them and
 * records how far the request got. Both put ordinary failures into their result, and `deleteSell`
 * likewise answers with an error object, whereas `updateSellShippingStatus` throws.
 */
#include "api/sell_service.h"

#include "api/http_client.h"
#include "api/network_utils.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "model/read_rules.h"

#include <stdexcept>

using Method = HttpClient::Method;

// The empty key means no "Idempotency-Key" header is sent. Delivery state and status are dropped
// here; callers that need them use `postSell`.
QCoro::Task<Json> SellService::createSellAPI(Json payload, std::optional<long long> onlineId) {
    co_return (co_await postSell(std::move(payload), onlineId, std::string())).answer;
}

QCoro::Task<SellPost> SellService::postSell(Json payload, std::optional<long long> onlineId,
                                            std::string idempotencyKey, RequestWatch* watch) {
    // A failed preparation needs no check here, because `sendSell` turns it into an error answer.
    SellRequest request = co_await prepareSell(std::move(payload), onlineId);
    co_return co_await sendSell(std::move(request), std::move(idempotencyKey), watch);
}

// With online id 57 this prepares a PUT to "/connector/api/sell/57"; without one, the plain path
// and the request's default method. Rendering the body is inside the try block because `dump`
// throws on text that is not valid UTF-8.
QCoro::Task<SellRequest> SellService::prepareSell(Json payload, std::optional<long long> onlineId) {
    SellRequest request;
    request.onlineId = onlineId;
    try {
        request.body = payload.dump();
        request.path = "/connector/api/sell";
        if (onlineId) {
            request.path += "/" + std::to_string(*onlineId);
            request.method = Method::Put;
        }
        request.session = co_await NetworkUtils::apiSession();
    } catch (const std::exception& e) {
        // The failed request carries no session, only the failure text that `sendSell` reports.
        request.session.reset();
        request.failure = NetworkUtils::describe(e);
        Log::line("❌ Error posting sell to API: " + request.failure);
    }
    co_return request;
}

QCoro::Task<SellPost> SellService::sendSell(SellRequest request, std::string idempotencyKey,
                                            RequestWatch* watch) {
    SellPost post;
    // Nothing was sent, so `delivery` and `status` keep their defaults.
    if (!request.ready()) {
        post.answer = Json{{"status", "error"}, {"message", request.failure}};
        co_return post;
    }
    try {
        // The body is logged before the send moves it out of the request.
        if (request.onlineId)
            Log::line("🔄 Updating Sell ID: " + std::to_string(*request.onlineId) + "...  " + request.body);
        else
            Log::line("➕ Creating New Sell...");
        HttpHeaders extra;
        if (!idempotencyKey.empty())
            extra.emplace_back("Idempotency-Key", idempotencyKey);
        HttpResponse response;
        // This inner block exists to record whether the request had left before the error:
        // `noAnswer` if it had, `notSent` if not. It rethrows so that the outer handler writes the
        // error answer.
        try {
            response = co_await NetworkUtils::sendText(request.method, *request.session, request.path,
                                                       std::move(request.body), std::move(extra), watch);
        } catch (const HttpError& e) {
            post.delivery = e.requestLeft() ? SellPost::Delivery::noAnswer : SellPost::Delivery::notSent;
            throw;
        }
        // Holds from the moment a response is there; an unreadable success body changes it below.
        post.delivery = SellPost::Delivery::answered;
        post.status = response.status;
        Log::line("📡 API Response: " + response.body);
        const bool accepted = response.status == 200 || response.status == 201;
        // Decoded before the status is looked at: an error page of any
        // status ends as a decoding failure.
        Json decoded;
        // An unreadable body with a 200 leaves the outcome unknown, so it counts as `noAnswer`.
        // With a 500 the refusal itself is known and `answered` stays.
        try {
            decoded = NetworkUtils::decodeObject(response.body);
        } catch (const std::exception&) {
            if (accepted)
                post.delivery = SellPost::Delivery::noAnswer;
            throw;
        }
        if (accepted) {
            Log::line("✅ Sell successfully posted to API.");
            post.answer = std::move(decoded);
            co_return post;
        }
        Log::line("❌ Failed to create/update sell: " + std::to_string(response.status) + " - " +
                  response.body);
        post.answer =
            Json{{"status", "error"}, {"message", "Failed to create/update sell"}, {"response", decoded}};
    } catch (const std::exception& e) {
        // Replaces only the answer; the `delivery` and `status` set before the failure stay for
        // the caller.
        const std::string error = NetworkUtils::describe(e);
        Log::line("❌ Error posting sell to API: " + error);
        post.answer = Json{{"status", "error"}, {"message", error}};
    }
    co_return post;
}

QCoro::Task<Json> SellService::deleteSell(long long onlineId) {
    try {
        // Inside the try block, so a failure to get the session also comes back as an error
        // object.
        const ApiSession session = co_await NetworkUtils::apiSession();
        const std::string path = "/connector/api/sell/" + std::to_string(onlineId);
        const HttpResponse response = co_await NetworkUtils::sendJson(Method::Delete, session, path);
        Log::line("📡 API Response: " + response.body);
        if (response.status == 200) {
            // Only a 200 carries a body worth reading; one that is no JSON
            // object is still a failure.
            NetworkUtils::decodeObject(response.body);
            Log::line("✅ Successfully deleted Sell ID: " + std::to_string(onlineId));
            co_return Json{{"status", "success"}, {"message", "Sell deleted successfully"}};
        }
        Log::line("❌ Failed to delete sell: " + std::to_string(response.status) + " - " + response.body);
        // A refusal is reported as one whatever its body (none for a 204, an
        // error page): the body is kept when it is JSON, else null.
        Json reply = JsonUtil::parseOutsideOrDiscard(response.body);
        // A discarded value marks a failed parse and is no JSON value, so null takes its place in
        // the answer.
        if (reply.is_discarded())
            reply = nullptr;
        co_return Json{{"status", "error"}, {"message", "Failed to delete sell"}, {"response", reply}};
    } catch (const std::exception& e) {
        const std::string error = NetworkUtils::describe(e);
        Log::line("❌ Error deleting sell: " + error);
        co_return Json{{"status", "error"}, {"message", error}};
    }
}

QCoro::Task<bool> SellService::updateSellShippingStatus(std::optional<long long> waiterId, std::string id,
                                                        std::optional<std::string> shippingStatus) {
    // Outside the try block, so an exception from here reaches the caller without the "Error
    // updating shipping status: " prefix added below.
    const ApiSession session = co_await NetworkUtils::apiSession();
    Json body = {{"id", id}};
    // Optional values are left out of the body when not given, not sent as null.
    if (shippingStatus)
        body["shipping_status"] = *shippingStatus;
    if (waiterId)
        body["res_waiter_id"] = *waiterId;
    try {
        Log::line("📡 Sending shipping update: " + body.dump());
        const HttpResponse response = co_await NetworkUtils::sendJson(
            Method::Post, session, "/public/connector/api/update-shipping-status", std::move(body));
        // Parsed before the status is checked, so a body that is not JSON throws whatever the
        // status.
        const Json decoded = JsonUtil::parseOutside(response.body);
        // The order matters: the flag is read only once the answer is known to be an object. A 200
        // with a false "success" is still a refusal.
        const bool success =
            response.status == 200 && decoded.is_object() && ReadRules::flag(decoded, "success");
        if (success) {
            Log::line(decoded.dump());
            Log::line("✅ Shipping status updated successfully.");
            co_return true;
        }
        std::string message = "Unknown error";
        // A text is taken as it is, since `dump` would put quotes around it; other kinds are
        // written as JSON.
        if (decoded.is_object() && decoded.contains("msg") && !decoded["msg"].is_null())
            message = decoded["msg"].is_string() ? decoded["msg"].get<std::string>() : decoded["msg"].dump();
        Log::line("\u26A0\uFE0F Failed to update shipping status: " + message);
        co_return false;
    } catch (const std::exception& e) {
        const std::string error = NetworkUtils::describe(e);
        Log::line("❌ Exception while updating shipping status: " + error);
        // Callers must handle two kinds of failure: a refusal returns false, while a failed
        // exchange or an unreadable answer throws.
        throw std::runtime_error("Error updating shipping status: " + error);
    }
}
