#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// One opening of the cash drawer outside a sale: who, why and when. An
// aggregate: build it with its six fields in order.
struct CashDrawerModel {
    long long id = 0;
    std::string username;
    std::optional<std::string> reason;
    DateTime openingDate;
    // The time of day, held on 1 January 1970 (local time).
    DateTime openingTime;
    DateTime createdAt;

    // Strict reader; throws JsonKindError on a missing key, a wrong kind or a
    // text that is not a date.
    static CashDrawerModel fromJson(const Json& map);
    // id, username, reason, opening_date and opening_time as their strings,
    // created_at as ISO-8601.
    Json toJson() const;

    // yyyy-MM-dd
    std::string openingDateString() const;
    // HH:mm:ss, the fraction dropped.
    std::string openingTimeString() const;
};
