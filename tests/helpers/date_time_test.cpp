/*
 * Pins which texts DateTime reads and how it writes them back. The round trip parses, prints and
 * parses again, so the printed form must lead to an equal value.
 */
#include "helpers/date_time.h"

#include <gtest/gtest.h>

struct RoundTrip {
    const char* input;
    const char* iso;
};

class DateTimeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DateTimeRoundTrip, KeepsMicrosecondsAndZone) {
    const auto parsed = DateTime::parse(GetParam().input);
    ASSERT_TRUE(parsed.has_value()) << GetParam().input;
    EXPECT_EQ(parsed->toIso8601(), GetParam().iso);
    const auto again = DateTime::parse(parsed->toIso8601());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *parsed);
}

// The fraction prints with three digits unless microseconds need six, and a seventh digit is cut,
// not rounded. An offset is turned into UTC: 12:30 at +03:00 becomes 09:30Z. Text without a zone
// stays without one.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTimeRoundTrip,
    ::testing::Values(RoundTrip{"2024-05-01T09:30:00", "2024-05-01T09:30:00.000"},
                      RoundTrip{"2024-05-01 09:30:00.5", "2024-05-01T09:30:00.500"},
                      RoundTrip{"2024-05-01 09:30:00.123456", "2024-05-01T09:30:00.123456"},
                      RoundTrip{"2024-05-01T09:30:00.1234567", "2024-05-01T09:30:00.123456"},
                      RoundTrip{"2024-05-01T09:30:00.000001Z", "2024-05-01T09:30:00.000001Z"},
                      RoundTrip{"2024-05-01T12:30:00+03:00", "2024-05-01T09:30:00.000Z"},
                      RoundTrip{"2024-05-01", "2024-05-01T00:00:00.000"}));

TEST(DateTime, RejectsMalformedText) {
    for (const char* bad :
         {"", "2024-13-01", "2024-05-01X", "01/05/2024", "2024-05-01T25:00", "2024-05-01T09:30:00."})
        EXPECT_FALSE(DateTime::parse(bad).has_value()) << bad;
}

TEST(DateTime, SpacedFormAndPatterns) {
    // The last argument counts microseconds: 6000 of them print as .006.
    const DateTime d = DateTime::fromLocal(2024, 1, 2, 3, 4, 5, 6000);
    EXPECT_EQ(d.toSpaced(), "2024-01-02 03:04:05.006");
    EXPECT_EQ(d.format("yyyy-MM-dd"), "2024-01-02");
    EXPECT_EQ(d.format("HH:mm:ss"), "03:04:05");
}
