/*
 * Checks how rows and single values become the text handed to callers or to SQL Server, and how
 * that text is read back. Rows travel as one JSON list, dates take one fixed form, and names can
 * travel as base64 of their UTF-8 bytes. Input that can't be read ends, depending on the function,
 * in no rows plus a console line, no value, an exception or a callback. The tests share no state.
 */
#include "database/mssql/mssql_values.h"
#include "helpers/base64_text.h"

#include "pos_test.h"

#include <gtest/gtest.h>

namespace {

TEST(MSSQLValues, AnswerTextIsEmptyForNoRowsAndKeepsValueKinds) {
    EXPECT_EQ(MSSQLValues::answerText({}), "");
    Rows rows{Json{{"id", 5}, {"quantity", 2.0}, {"name", "قهوة 'O"}, {"deleted_at", nullptr}}};
    const std::string text = MSSQLValues::answerText(rows);
    EXPECT_EQ(text, R"([{"id":5,"quantity":2.0,"name":"قهوة 'O","deleted_at":null}])");
    const Json back = Json::parse(text);
    // Json compares 5 and 5.0 as equal, so the kind is asked for explicitly. Without its decimal
    // point, 2.0 would be parsed back as an integer.
    EXPECT_TRUE(back[0]["id"].is_number_integer());
    EXPECT_TRUE(back[0]["quantity"].is_number_float());
}

TEST(MSSQLValues, AnswerRowsReadsAListAndTellsOfAnyOtherText) {
    struct Case {
        const char* answer;
        size_t rows;
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {R"([{"id":5},{"id":6}])", 2, nullptr},
        {"[]", 0, nullptr},
        {R"({"id":5})", 0, "❌ Error parsing JSON: expected a list, got object"},
        {"[{", 0, "❌ Error parsing JSON: "},
    };
    for (const Case& tc : cases) {
        // A new capture per case keeps an error logged for one answer from counting for the next.
        LogCapture log;
        const Rows rows = MSSQLValues::answerRows(tc.answer);
        EXPECT_EQ(rows.size(), tc.rows) << tc.answer;
        if (tc.logged)
            EXPECT_TRUE(log.contains(tc.logged)) << tc.answer;
        else
            EXPECT_TRUE(log.lines().empty()) << tc.answer << ": " << log.all();
    }
    EXPECT_EQ(MSSQLValues::answerRows(R"([{"id":5,"name":"قهوة"}])")[0], (Json{{"id", 5}, {"name", "قهوة"}}));
    LogCapture log;
    MSSQLValues::answerRows("nope", "❌ Error parsing contacts: ");
    EXPECT_TRUE(log.contains("❌ Error parsing contacts: ")) << "the caller's line";
}

TEST(MSSQLValues, DateTimeTextHasMillisecondsAndMicrosecondsOnlyWhenSet) {
    EXPECT_EQ(MSSQLValues::dateTimeText(2024, 5, 1, 9, 3, 7, 0), "2024-05-01 09:03:07.000");
    EXPECT_EQ(MSSQLValues::dateTimeText(2024, 5, 1, 9, 3, 7, 123000), "2024-05-01 09:03:07.123");
    EXPECT_EQ(MSSQLValues::dateTimeText(2024, 5, 1, 9, 3, 7, 123456), "2024-05-01 09:03:07.123456");
}

TEST(MSSQLValues, DateTimeTextOfStoredTextKeepsTheWallClock) {
    struct Case {
        const char* stored;
        std::optional<std::string> shown;
    };
    // Digits past the sixth are cut, not rounded: .1234567 gives .123456, where rounding would
    // give .123457. A date alone gets midnight.
    const Case cases[] = {
        {"2024-05-01", "2024-05-01 00:00:00.000"},
        {"2024-05-01T09:30:00.000", "2024-05-01 09:30:00.000"},
        {"2024-05-01 09:30:00.1234567", "2024-05-01 09:30:00.123456"},
        // The zone is dropped as a datetime2 drops it: no shift to local time.
        {"2024-05-01T09:30:00.000000Z", "2024-05-01 09:30:00.000"},
        {"2024-05-01T09:30:00+03:00", "2024-05-01 09:30:00.000"},
        {"1 May 2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MSSQLValues::dateTimeText(c.stored), c.shown) << c.stored;
}

TEST(MSSQLValues, EscapeStringDoublesEverySingleQuote) {
    // Quotes that are already doubled are doubled again, so ''x becomes ''''x. A value must
    // therefore be escaped exactly once.
    EXPECT_EQ(MSSQLValues::escapeString("O'Brien's ''x"), "O''Brien''s ''''x");
    EXPECT_EQ(MSSQLValues::escapeString("no quote"), "no quote");
}

TEST(MSSQLValues, Base64RoundTripsArabicAsUtf8Bytes) {
    const std::string arabic = "مطعم الدوحة";
    const std::string encoded = MSSQLValues::toBase64(arabic);
    EXPECT_EQ(encoded, "2YXYt9i52YUg2KfZhNiv2YjYrdip");
    EXPECT_EQ(Base64Text::fromBase64(encoded), arabic);
}

// 2YXYt9i52YU has 11 characters and lacks the = that would make it 12. /w== decodes to the byte
// 0xFF, which UTF-8 never uses, so the decoded bytes need a check as well as the alphabet.
TEST(MSSQLValues, Base64DecodingIsStrict) {
    // Not base64; unpadded; valid base64 whose bytes are no UTF-8.
    for (const char* bad : {"Coffee shop", "2YXYt9i52YU", "/w==", "ab$d"})
        EXPECT_THROW(Base64Text::fromBase64(bad), std::runtime_error) << bad;
}

TEST(MSSQLValues, DecodeBase64ColumnsKeepsUndecodableValuesAndReportsThem) {
    Json rows = Json::array({Json{{"id", 1}, {"name", MSSQLValues::toBase64("قهوة")}, {"other", "x"}},
                             Json{{"id", 2}, {"name", "Plain name"}}, Json{{"id", 3}, {"name", nullptr}},
                             Json{{"id", 4}, {"name", 12}}});
    std::vector<std::string> failures;
    // The rows are changed in place, and only in the columns listed, which is why "other" keeps
    // its text.
    MSSQLValues::decodeBase64Columns(
        rows, {"name"}, [&](const Json& row, const std::string& column, const std::string& error) {
            failures.push_back(std::to_string(row["id"].get<int>()) + " " + column + " " + error);
        });
    EXPECT_EQ(rows[0]["name"], "قهوة");
    EXPECT_EQ(rows[0]["other"], "x");
    EXPECT_EQ(rows[1]["name"], "Plain name");
    EXPECT_TRUE(rows[2]["name"].is_null());
    EXPECT_EQ(rows[3]["name"], 12);
    // A single entry means that the null and the number in rows 3 and 4 were passed over without
    // being reported; only text is tried as base64.
    EXPECT_EQ(failures, std::vector<std::string>{"2 name Invalid base64 text"});
}

} // namespace
