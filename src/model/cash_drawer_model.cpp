/*
 * Converts a cash drawer opening between JSON and typed fields. The date and the time of day
 * arrive as two texts and are parsed into two separate DateTime values, which toJson formats back
 * into their short forms.
 */
#include "model/cash_drawer_model.h"

#include "model/read_rules.h"

namespace {
// Turns the empty result of a failed parse into an exception that names the key and quotes the
// text.
DateTime requireDateTime(const std::string& text, const char* key) {
    const auto parsed = DateTime::parse(text);
    if (!parsed)
        throw JsonKindError(std::string("key '") + key + "' is not a date: " + text);
    return *parsed;
}
} // namespace

CashDrawerModel CashDrawerModel::fromJson(const Json& map) {
    // The time is cut at its first dot and put behind a fixed date so that it parses as a full
    // date: "09:15:30.250" becomes "1970-01-01T09:15:30". Without a dot, find gives npos and
    // substr keeps the whole text.
    const std::string time = ReadRules::requireString(map, "opening_time");
    return CashDrawerModel{
        ReadRules::requireInt(map, "id"),
        ReadRules::requireString(map, "username"),
        ReadRules::optString(map, "reason"),
        requireDateTime(ReadRules::requireString(map, "opening_date"), "opening_date"),
        requireDateTime("1970-01-01T" + time.substr(0, time.find('.')), "opening_time"),
        requireDateTime(ReadRules::requireString(map, "created_at"), "created_at"),
    };
}

Json CashDrawerModel::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["username"] = username;
    out["reason"] = JsonUtil::orNull(reason);
    out["opening_date"] = openingDateString();
    out["opening_time"] = openingTimeString();
    out["created_at"] = createdAt.toIso8601();
    return out;
}

std::string CashDrawerModel::openingDateString() const {
    return openingDate.format("yyyy-MM-dd");
}

std::string CashDrawerModel::openingTimeString() const {
    return openingTime.format("HH:mm:ss");
}
