/*
 * Checks a cash drawer record on its way in from JSON and back out. The opening date and time are
 * separate texts, each read into a full DateTime: the date gets midnight, the time gets a fixed
 * day. Reading is strict, so a missing key or a text that is no date raises JsonKindError.
 */
#include "model/cash_drawer_model.h"

#include <gtest/gtest.h>

namespace {
Json storedRow() {
    return Json::parse(R"({"id":3,"username":"mona","reason":"change for a 500","opening_date":"2024-03-07",
        "opening_time":"14:05:09","created_at":"2024-03-07T14:05:09.250"})");
}

TEST(CashDrawerModel, KeepsTheTimeOfDayOnTheFirstOfJanuary1970) {
    const DateTime opened = DateTime::fromLocal(2024, 3, 7, 14, 5, 9, 250000);
    // One moment serves for all three fields; the two string methods each take their own half of
    // it.
    const CashDrawerModel record{0, "mona", std::nullopt, opened, opened, opened};
    EXPECT_EQ(record.openingDateString(), "2024-03-07");
    EXPECT_EQ(record.openingTimeString(), "14:05:09");

    const CashDrawerModel read = CashDrawerModel::fromJson(storedRow());
    EXPECT_EQ(read.openingTime, DateTime::fromLocal(1970, 1, 1, 14, 5, 9));
    EXPECT_EQ(read.openingDate, DateTime::fromLocal(2024, 3, 7)) << "a date alone is midnight";
    EXPECT_EQ(read.createdAt, opened);
    EXPECT_EQ(read.reason, "change for a 500");
    // Comparing the dumped text checks the key order as well as the values, and that 250000
    // microseconds come out as .250.
    EXPECT_EQ(read.toJson().dump(),
              R"({"id":3,"username":"mona","reason":"change for a 500","opening_date":"2024-03-07",)"
              R"("opening_time":"14:05:09","created_at":"2024-03-07T14:05:09.250"})");

    Json row = storedRow();
    // The fraction is cut, not rounded: 14:05:09.999 still gives 14:05:09. The next line has a
    // space where the stored row has a T, and is accepted too.
    row["opening_time"] = "14:05:09.999";
    row["created_at"] = "2024-03-07 14:05:09";
    row["reason"] = nullptr;
    const CashDrawerModel other = CashDrawerModel::fromJson(row);
    EXPECT_EQ(other.openingTimeString(), "14:05:09");
    EXPECT_FALSE(other.reason.has_value());
    // An empty reason is written as null, so the key stays in the output.
    EXPECT_TRUE(other.toJson()["reason"].is_null());
}

TEST(CashDrawerModel, RefusesMissingKeysWrongKindsAndNonDates) {
    // A discarded value marks a key to erase, since null cannot: it is itself a bad input, as for
    // username.
    const std::pair<const char*, Json> bad[] = {{"id", Json(Json::value_t::discarded)},
                                                {"id", "3"},
                                                {"username", nullptr},
                                                {"reason", 5},
                                                {"opening_date", "yesterday"},
                                                {"opening_date", 20240307},
                                                {"opening_time", "25:00:00"},
                                                {"opening_time", "2024-03-07T14:05:09"},
                                                {"created_at", Json(Json::value_t::discarded)},
                                                {"created_at", "soon"}};
    for (const auto& [key, value] : bad) {
        Json row = storedRow();
        if (value.is_discarded())
            row.erase(key);
        else
            row[key] = value;
        EXPECT_THROW(CashDrawerModel::fromJson(row), JsonKindError) << row.dump();
    }
}
} // namespace
