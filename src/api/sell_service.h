#pragma once

#include "api/http_client.h"
#include "api/network_utils.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class RequestWatch;

// How far one sale post got.
struct SellPost {
    enum class Delivery {
        notSent,  // it never left: no credentials, no connection
        noAnswer, // it left and no whole answer came back: the server may have stored it
        answered, // the server answered with a status
    };
    Delivery delivery = Delivery::notSent;
    // The reply's HTTP status once one came (0 before).
    int status = 0;
    // As createSellAPI gives it.
    Json answer;
};

// A sale post made ready to leave: the credentials read from the store, the
// token, the address and the encoded body. Only its key and the connect are
// left, so a sale can be claimed the moment before its request is made.
struct SellRequest {
    // None when it cannot be sent (no credentials, no token): `failure` says
    // why, as the post's error message.
    std::optional<ApiSession> session;
    std::string failure;
    HttpClient::Method method = HttpClient::Method::Post;
    std::string path;
    std::string body;
    std::optional<long long> onlineId;

    bool ready() const { return session.has_value(); }
};

// Sends sales to the back office: create or replace, delete, and the
// shipping status. Holds nothing between calls.
class SellService {
public:
    // The create or replace of createSellAPI, with how far it got. A
    // non-empty `idempotencyKey` goes out as the Idempotency-Key header, so
    // a back office that honours it stores a repeated post once. An answer
    // of 200 or 201 whose body does not read counts as no answer: the server
    // may have stored the sale. `watch`, when given, follows the request
    // (HttpClient::send); stopped before it left, the post was not sent.
    // Never throws.
    QCoro::Task<SellPost> postSell(Json payload, std::optional<long long> onlineId,
                                   std::string idempotencyKey, RequestWatch* watch = nullptr);
    // postSell in its two steps: everything the request needs, read and
    // encoded (never throws; a failure is kept in the request), then the
    // request itself with its key (never throws; a request that is not ready
    // was not sent).
    QCoro::Task<SellRequest> prepareSell(Json payload, std::optional<long long> onlineId);
    QCoro::Task<SellPost> sendSell(SellRequest request, std::string idempotencyKey,
                                   RequestWatch* watch = nullptr);

    // No online id: POST /connector/api/sell; with one (0 included): PUT
    // /connector/api/sell/<id>. The decoded answer object for 200 or 201
    // (callers look for "success" equal to 1 and an integer "id"); for other
    // statuses {"status": "error", "message": "Failed to create/update sell",
    // "response"}; any other failure {"status": "error", "message"}. Never
    // throws.
    QCoro::Task<Json> createSellAPI(Json payload, std::optional<long long> onlineId = std::nullopt);

    // DELETE /connector/api/sell/<id>. {"status": "success", "message": "Sell
    // deleted successfully"} for 200 with a JSON object; otherwise an error
    // map as above. Never throws.
    QCoro::Task<Json> deleteSell(long long onlineId);

    // POST /public/connector/api/update-shipping-status with {"id", and the
    // given "shipping_status" and "res_waiter_id"}. True only for 200 with
    // "success" equal to the number 1. Missing credentials are thrown as
    // raised; a failed request as "Error updating shipping status: ...".
    QCoro::Task<bool> updateSellShippingStatus(std::optional<long long> waiterId, std::string id,
                                               std::optional<std::string> shippingStatus);
};
