/*
 * Fixes how a line's kitchen state is read from stored text, written back, labelled, coloured and
 * moved on by the card's controls. Reading is lenient and falls back to waiting, while writing
 * gives one lowercase text per state that must read back to the same state. The control table then
 * says which state each button leads to from a given one.
 */
#include "state/kitchen_display/card_texts/product_status.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using ProductStatuses::Controls;

TEST(ProductStatusTest, StoredTextsReadInAnyCaseAndUnknownWaits) {
    // "completed" and "on hold" resemble the labels, not the stored texts "complete" and "hold",
    // so they read as waiting. A label must therefore not be stored in place of the state's text.
    const std::vector<std::pair<std::optional<std::string>, ProductStatus>> cases = {
        {"preparing", ProductStatus::preparing}, {"PREPARING", ProductStatus::preparing},
        {"Hold", ProductStatus::hold},           {"complete", ProductStatus::complete},
        {"COMPLETE", ProductStatus::complete},   {"waiting", ProductStatus::waiting},
        {"completed", ProductStatus::waiting},   {"", ProductStatus::waiting},
        {std::nullopt, ProductStatus::waiting},  {"on hold", ProductStatus::waiting},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ProductStatuses::fromString(text), expected) << text.value_or("(none)");
}

TEST(ProductStatusTest, EachStateHasItsTextLabelAndColourAndReadsBack) {
    const std::vector<std::tuple<ProductStatus, const char*, const char*>> cases = {
        {ProductStatus::waiting, "waiting", "WAITING"},
        {ProductStatus::preparing, "preparing", "PREPARING"},
        {ProductStatus::hold, "hold", "ON HOLD"},
        {ProductStatus::complete, "complete", "COMPLETED"},
    };
    std::set<std::string> colours;
    for (const auto& [status, text, label] : cases) {
        EXPECT_EQ(ProductStatuses::storedText(status), text);
        EXPECT_EQ(ProductStatuses::label(status), label);
        EXPECT_EQ(ProductStatuses::fromString(ProductStatuses::storedText(status)), status);
        colours.insert(ProductStatuses::colour(status));
    }
    // The set drops duplicates, so four entries from four states mean that no two share a colour.
    EXPECT_EQ(colours.size(), 4u) << "every state has a colour of its own";
}

TEST(ProductStatusTest, ControlsLeadWhereTheTableSays) {
    using S = ProductStatus;
    struct Case {
        S from;
        // Without a value, the start control has no target, as from hold and complete.
        std::optional<S> start;
        S holdOrResume;
        bool resume;
    };
    const std::vector<Case> cases = {
        {S::waiting, S::preparing, S::hold, false},
        {S::preparing, S::preparing, S::hold, false},
        {S::hold, std::nullopt, S::waiting, true}, // resume goes back to waiting, not preparing
        {S::complete, std::nullopt, S::hold, false},
    };
    for (const Case& c : cases) {
        const Controls controls = ProductStatuses::controlsFor(c.from);
        EXPECT_EQ(controls.startPreparing, c.start) << ProductStatuses::storedText(c.from);
        EXPECT_EQ(controls.holdOrResume, c.holdOrResume) << ProductStatuses::storedText(c.from);
        EXPECT_EQ(controls.isResume, c.resume) << ProductStatuses::storedText(c.from);
        // Completing is offered from every state, complete included.
        EXPECT_EQ(controls.markComplete, S::complete);
    }
}
