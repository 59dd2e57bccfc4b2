/*
 * Checks how a sale line answers its getters and how a default unit is written into it. Lines come
 * from the factory for a new line or from parsed JSON of a stored one, and are judged by the
 * getters and by the dumped map.
 */
#include "state/home_widget/sale/sale_line.h"

#include <gtest/gtest.h>

namespace {

// The reads of a line the screen added and of a reopened stored line, whose
// values may be texts, other types or missing.
TEST(SaleLineTest, ReadsAnswerByTheCartPanelsRules) {
    const SaleLine added = SaleLine::added(5, std::nullopt, 2.5);
    EXPECT_EQ(added.map().dump(), R"({"variationId":5,"price":2.5,"quantity":1.0})");
    EXPECT_EQ(added.variationIdText(), "5");
    EXPECT_EQ(added.variationId(), 5);
    EXPECT_EQ(added.quantity(), 1.0);
    EXPECT_EQ(added.price(), 2.5);
    EXPECT_EQ(added.discountText(), "");
    EXPECT_EQ(added.discountType(), "fixed");
    EXPECT_FALSE(added.unit());
    EXPECT_EQ(added.description(), "");
    EXPECT_FALSE(added.showsDiscount());
    EXPECT_EQ(added.lineTotal(), 2.5);

    // Id and quantity are texts here and the discount is a number, so the reads have to convert:
    // "3" reads as 3.0, and 1.5 reads as "1.5".
    const SaleLine stored(Json::parse(R"({"variationId":"31","quantity":"3","discount":1.5,
        "discount_type":"percentage","description":7,"unit":{"id":3}})"));
    EXPECT_EQ(stored.variationIdText(), "31");
    EXPECT_EQ(stored.variationId(), 31);
    EXPECT_EQ(stored.quantity(), 3.0);
    EXPECT_FALSE(stored.price()) << "the variation's price applies";
    EXPECT_EQ(stored.discountText(), "1.5");
    EXPECT_EQ(stored.discountType(), "percentage");
    EXPECT_FALSE(stored.unit()) << "a partial unit record is no unit";
    EXPECT_EQ(stored.description(), "") << "only a text is shown";
    EXPECT_TRUE(stored.showsDiscount());
    EXPECT_EQ(stored.lineTotal(), 0.0) << "no price counts 0";

    EXPECT_EQ(SaleLine(Json::parse(R"({"variationId":null})")).variationIdText(), "null");
}

TEST(SaleLineTest, UnitReadBackAndDefaultFilledOnlyWhenNotHeld) {
    UnitModel dozen;
    dozen.id = 3;
    dozen.shortName = "dz";
    dozen.baseUnitMultiplier = 12;
    SaleLine line = SaleLine::added(5, std::nullopt, 1.25);
    EXPECT_TRUE(line.fillDefaultUnit(dozen));
    // Kept after the first fill, so that the refused second one can be shown to alter nothing in
    // the map.
    const std::string filled = line.map().dump();
    EXPECT_FALSE(line.fillDefaultUnit(dozen)) << "the line holds it already";
    EXPECT_EQ(line.map().dump(), filled);
    ASSERT_TRUE(line.unit());
    EXPECT_EQ(line.unit()->id, 3);
    EXPECT_EQ(line.unit()->baseUnitMultiplier, 12.0);
    // Twelve times 1.25 would be 15; the filled-in unit does not multiply the price.
    EXPECT_EQ(line.price(), 1.25) << "a default unit leaves the price";
}

} // namespace
