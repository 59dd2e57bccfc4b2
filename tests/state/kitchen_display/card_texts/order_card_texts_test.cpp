/*
 * Pins the exact wording of an order card's texts: elapsed and creation time, item badge,
 * quantity, header names and notification. The functions are called directly with plain values,
 * without a fixture. Times are built from fixed local moments, so the results do not depend on the
 * clock.
 */
#include "state/kitchen_display/card_texts/order_card_texts.h"

#include <gtest/gtest.h>

namespace {
const DateTime placed = DateTime::fromLocal(2026, 3, 1, 9, 5, 0);
// A negative argument gives a moment before the order was placed, as the -30 case needs.
DateTime after(long long seconds) {
    return placed.addMicros(seconds * 1000000);
}
} // namespace

TEST(OrderCardTextsTest, ElapsedTimeSwitchesToHoursAtSixtyMinutes) {
    // 760 s is 12 × 60 + 40, so "12m 40s". From 3600 s on the seconds are dropped: 3659 s still
    // reads "1h 0m". Hours do not roll over into days: 90061 s is 25 × 3600 + 61, so "25h 1m".
    const std::vector<std::pair<long long, const char*>> cases = {
        {0, "0m 0s"},    {5, "0m 5s"},    {760, "12m 40s"},  {3599, "59m 59s"}, {3600, "1h 0m"},
        {3659, "1h 0m"}, {7500, "2h 5m"}, {90061, "25h 1m"}, {-30, "0m 0s"}, // a clock set back never shows a
                                                                             // negative time
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(OrderCardTexts::elapsed(placed, after(seconds)), text) << seconds;
}

TEST(OrderCardTextsTest, CreationMomentIsReadLenientlyOrIsTheBuildMoment) {
    const DateTime building = DateTime::fromLocal(2026, 3, 1, 12, 0, 0);
    EXPECT_EQ(OrderCardTexts::creationMoment("2026-03-01 09:05:00", building), placed);
    EXPECT_EQ(OrderCardTexts::creationMoment("2026-03-01T09:05:00.0000000", building), placed);
    EXPECT_EQ(OrderCardTexts::creationMoment("", building), building);
    EXPECT_EQ(OrderCardTexts::creationMoment("yesterday", building), building);
    EXPECT_EQ(OrderCardTexts::creationTime(placed), "09:05");
    // Seconds are cut off, not rounded: 23:00:59 stays "23:00".
    EXPECT_EQ(OrderCardTexts::creationTime(DateTime::fromLocal(2026, 3, 1, 23, 0, 59)), "23:00");
}

TEST(OrderCardTextsTest, BadgeQuantityAndHeaderFallbacks) {
    EXPECT_EQ(OrderCardTexts::itemBadge(1), "1 ITEM");
    EXPECT_EQ(OrderCardTexts::itemBadge(2), "2 ITEMS");
    EXPECT_EQ(OrderCardTexts::itemBadge(0), "0 ITEMS");
    // A whole quantity keeps one decimal, while 1.25 keeps both of its own.
    EXPECT_EQ(OrderCardTexts::quantity(2), "×2.0");
    EXPECT_EQ(OrderCardTexts::quantity(0.5), "×0.5");
    EXPECT_EQ(OrderCardTexts::quantity(1.25), "×1.25");
    EXPECT_EQ(OrderCardTexts::headerTable(7, "Patio"), "Patio");
    EXPECT_EQ(OrderCardTexts::headerTable(7, std::nullopt), "Table 7");
    EXPECT_EQ(OrderCardTexts::headerService(9, "Dine In"), "Dine In");
    EXPECT_EQ(OrderCardTexts::headerService(9, std::nullopt), "Service ID: 9");
}

TEST(OrderCardTextsTest, NotificationTexts) {
    struct Case {
        const char* service;
        std::optional<std::string> table;
        const char* product;
        const char* variation;
        const char* label;
        const char* message;
    };
    // A missing table or an empty variation takes its " - " separator with it, so "Dine In: Burger
    // (ON HOLD)" has no gap where they would stand.
    const std::vector<Case> cases = {
        {"Dine In", "Patio", "Burger", "Large", "PREPARING", "Dine In: Patio - Burger - Large (PREPARING)"},
        {"Dine In", std::nullopt, "Burger", "", "ON HOLD", "Dine In: Burger (ON HOLD)"},
        {"Service", "Table 9", "Unknown Product", "", "COMPLETED",
         "Service: Table 9 - Unknown Product (COMPLETED)"},
        {"Takeaway", std::nullopt, "Tea", "Mint", "WAITING", "Takeaway: Tea - Mint (WAITING)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderCardTexts::notificationMessage(c.service, c.table, c.product, c.variation, c.label),
                  c.message);
    EXPECT_EQ(OrderCardTexts::notificationTitle("W00012"), "Order #W00012");
}
