#pragma once

#include "api/sell_service.h"

#include <optional>
#include <string>

// What the back office's answer to a sale post means.
struct PostVerdict {
    enum class Kind {
        accepted, // stored under `onlineId`
        unknown,  // it may be stored: not sent again unasked
        refused,  // a definite no: sent again at the next sync
        notSent,  // it never left
    };
    Kind kind = Kind::notSent;
    std::optional<long long> onlineId;
    // The answer said that the invoice number is taken (a 409, or a 422 on
    // invoice_no): the number may be another sale's.
    bool taken = false;
    // The server's own words (a 422's field errors included), or what went wrong.
    std::string reason;

    // Accepted: 200/201, "success" the number 1 and an "id" that is a whole
    // number from 1 to 2^63-1 (ReadRules::serverId).
    // Unknown: 200/201 with "success" 1 but no such id; 200/201 with an
    // object that says nothing ("success", "error", "errors", "message" and
    // "msg" all absent); 409; 422 whose invoice_no error says the number is
    // taken or already exists; no whole answer after the request left.
    // Refused: everything else that was answered.
    static PostVerdict of(const SellPost& post);
};
