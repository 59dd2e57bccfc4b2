/*
 * Checks the four money figures of a register report while the closing and deposit texts are
 * edited, and the helpers that turn report values into text. A RegisterFigures is seeded from the
 * report's expected cash, takes the edits one by one, and is then compared both as unrounded
 * values and as two-decimal texts. The order of the edits matters: a closing edit updates the
 * difference, while the balance is worked out again only by a deposit edit. The helpers are called
 * without an instance, with missing and unreadable input beside good values.
 */
#include "sale/register_figures.h"

#include <gtest/gtest.h>

namespace {

RegisterModel reportWithCash(double expected) {
    RegisterModel report;
    report.expectedCashInHand = expected;
    return report;
}

// Same order as values(): closing, deposit, balance, difference.
std::vector<std::string> texts(const RegisterFigures& f) {
    return {f.closingText(), f.depositText(), f.balanceText(), f.differenceText()};
}

} // namespace

TEST(RegisterFiguresTest, SeedsFromTheExpectedCash) {
    // The braces matter: RegisterModel() here would declare a function instead of a variable.
    const RegisterFigures none(RegisterModel{});
    EXPECT_EQ(texts(none), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(none.values(), (std::array<double, 4>{0, 0, 0, 0}));

    // 480.125 is exact in binary, so it is a true tie: the text rounds up to 480.13 while the
    // value keeps its third decimal.
    const RegisterFigures seeded(reportWithCash(480.125));
    EXPECT_EQ(texts(seeded), (std::vector<std::string>{"480.13", "0.00", "480.13", "0.00"}));
    EXPECT_EQ(seeded.values(), (std::array<double, 4>{480.125, 0, 480.125, 0}));
}

TEST(RegisterFiguresTest, ClosingAndDepositEdits) {
    struct Edit {
        bool closing; // else the deposit
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::array<double, 4> values; // closing, deposit, balance, difference
        const char* balance;
        const char* difference;
    };
    // Every case starts from 480 expected. The difference is closing minus 480, and the balance is
    // closing minus deposit as of the last deposit edit. In BalanceLagsALaterClosing, 500 gives a
    // difference of 20, the deposit of 100 a balance of 400, and 600 then moves the difference to
    // 120 but leaves the balance. Text that gives no finite number puts the closing back to 480
    // and the deposit to 0.
    const Case cases[] = {
        {"ClosingAbove", {{true, "500"}}, {500, 0, 480, 20}, "480.00", "20.00"},
        {"ClosingBelow", {{true, "470.5"}}, {470.5, 0, 480, -9.5}, "480.00", "-9.50"},
        {"ClosingNoNumberFallsBack", {{true, "500"}, {true, "abc"}}, {480, 0, 480, 0}, "480.00", "0.00"},
        {"ClosingEmptyFallsBack", {{true, ""}}, {480, 0, 480, 0}, "480.00", "0.00"},
        {"ClosingInfFallsBack", {{true, "inf"}}, {480, 0, 480, 0}, "480.00", "0.00"},
        {"Deposit", {{true, "500"}, {false, "100"}}, {500, 100, 400, 20}, "400.00", "20.00"},
        {"BalanceLagsALaterClosing",
         {{true, "500"}, {false, "100"}, {true, "600"}},
         {600, 100, 400, 120},
         "400.00",
         "120.00"},
        {"DepositClearedIsZero",
         {{true, "500"}, {false, "100"}, {false, ""}},
         {500, 0, 500, 20},
         "500.00",
         "20.00"},
        {"DepositNoNumberIsZero", {{false, "1,000"}}, {480, 0, 480, 0}, "480.00", "0.00"},
        {"DepositAboveClosing", {{false, "500.25"}}, {480, 500.25, -20.25, 0}, "-20.25", "0.00"},
    };
    for (const Case& c : cases) {
        RegisterFigures f(reportWithCash(480));
        for (const Edit& e : c.edits)
            e.closing ? f.closingTextChanged(e.text) : f.depositTextChanged(e.text);
        const auto values = f.values();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(values[i], c.values[i]) << c.name << " value " << i;
        EXPECT_EQ(f.balanceText(), c.balance) << c.name;
        EXPECT_EQ(f.differenceText(), c.difference) << c.name;
    }
}

TEST(RegisterFiguresTest, Formats) {
    // 0.125 is an exact tie and rounds up, while 2.675 is stored slightly below its decimal value
    // and so gives 2.67. Text must be a plain finite number: a thousands comma gives 0.00.
    const std::pair<Json, const char*> money[] = {
        {Json(nullptr), "﷼ 0.00"}, {Json("12.5"), "﷼ 12.50"}, {Json(3), "﷼ 3.00"},
        {Json("abc"), "﷼ 0.00"},   {Json(true), "﷼ 0.00"},    {Json(0.125), "﷼ 0.13"},
        {Json(2.675), "﷼ 2.67"},   {Json(-4.5), "﷼ -4.50"},   {Json("1,250.00"), "﷼ 0.00"},
        {Json("inf"), "﷼ 0.00"},   {Json::array(), "﷼ 0.00"},
    };
    for (const auto& [value, text] : money)
        EXPECT_EQ(RegisterFigures::currency(&value), text) << value.dump();
    EXPECT_EQ(RegisterFigures::currency(nullptr), "﷼ 0.00");
    EXPECT_EQ(RegisterFigures::number(nullptr), "0.00");
    const Json quantity = 2.5;
    EXPECT_EQ(RegisterFigures::number(&quantity), "2.50");

    EXPECT_EQ(RegisterFigures::date(DateTime::fromLocal(2024, 5, 1, 23, 59, 59)), "2024-05-01");
    // The expected day goes through toLocal(), so the check holds in whatever time zone the
    // machine runs.
    const DateTime utc = *DateTime::parse("2024-05-01T12:00:00Z");
    EXPECT_EQ(RegisterFigures::date(utc), utc.toLocal().format("yyyy-MM-dd"));
    EXPECT_EQ(RegisterFigures::date(std::nullopt), std::nullopt);
    EXPECT_EQ(RegisterFigures::orNotAvailable(std::nullopt), "N/A");
    EXPECT_EQ(RegisterFigures::orNotAvailable(RegisterFigures::date(std::nullopt)), "N/A");
    EXPECT_EQ(RegisterFigures::orNotAvailable(std::string("cashier")), "cashier");

    // A null field and an absent one both give the fallback; a whole number is shown without
    // decimals.
    const Json row = Json::parse(R"({"product_name":"Karak","sku":null,"total_quantity":3})");
    EXPECT_EQ(RegisterFigures::cell(row, "product_name", "N/A"), "Karak");
    EXPECT_EQ(RegisterFigures::cell(row, "sku", "N/A"), "N/A");
    EXPECT_EQ(RegisterFigures::cell(row, "brand_name", "No Brand"), "No Brand");
    EXPECT_EQ(RegisterFigures::cell(row, "total_quantity", "N/A"), "3");
}

TEST(RegisterFiguresTest, OnlineBreakdownRows) {
    // One object may hold several names, each giving its own row, and the amount of 0 gives none.
    // Here "1,250.5" is read as 1250.5, though currency() alone takes no comma.
    const RegisterModel report = RegisterModel::fromJson(Json::parse(
        R"({"online_sales_breakdown":[{"Talabat":"1,250.5","Snoonu":0},{"Rafeeq":12}],"expected_cash_in_hand":0})"));
    const auto rows = RegisterFigures::breakdownRows(report);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("🌍 Talabat :"), std::string("﷼ 1250.50")));
    EXPECT_EQ(rows[1], std::make_pair(std::string("🌍 Rafeeq :"), std::string("﷼ 12.00")));
    EXPECT_TRUE(RegisterFigures::breakdownRows(RegisterModel{}).empty());
}
