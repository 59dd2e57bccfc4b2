/*
 * Checks how a cart line, held as JSON, turns into prices, units and field values. Literal lines
 * are parsed and go both to Cart, which reads numbers leniently, even from text, and to CartLine,
 * which refuses values of the wrong kind, so one table shows where the two rules agree. The last
 * test carries one line through successive unit changes, so its later expectations depend on the
 * unit chosen before them.
 */
#include "sale/cart.h"
#include "controller/cart_line.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PriceCase {
    const char* line;
    double total;                  // the cart panel's line total
    std::optional<double> payload; // the payload rule for the same line (quantity times CartLine's price)
};

} // namespace

// The cart panel's line price beside the payload's rule for the same line:
// they part on a negative discount and on lines the routine refuses.
TEST(CartPriceTest, LineTotalsBesideThePayloadRule) {
    // The discount comes off the unit price before multiplying: 10.0 less 2.5, times 3, is 22.5.
    // Text that is no finite plain number ("abc", "inf", "1,5") and an unknown discount_type leave
    // the price alone, while 150 percent stops at 0. A price of -4.0 stays negative until a
    // discount applies, and then gives 0.
    const PriceCase cases[] = {
        {R"({"variationId":1})", 0, 0},
        {R"({"variationId":1,"price":10.0,"quantity":3.0,"discount":"2.5"})", 22.5, 22.5},
        {R"({"variationId":1,"price":10.0,"discount":"150","discount_type":"percentage"})", 0, 0},
        {R"({"variationId":1,"price":10.0,"discount":10.0,"discount_type":"percentage"})", 9, 9},
        {R"({"variationId":1,"price":10.0,"discount":" 2 ","discount_type":"fixed"})", 8, 8},
        {R"({"variationId":1,"price":10.0,"discount":"abc","discount_type":"fixed"})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":"0"})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":""})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":"inf"})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":"1,5"})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":"5","discount_type":"bogus"})", 10, 10},
        {R"({"variationId":1,"price":10.0,"discount":"-2","discount_type":"fixed"})", 12, 10},
        {R"({"variationId":1,"price":10.0,"discount":"-10","discount_type":"percentage"})", 11, 10},
        {R"({"variationId":1,"price":-4.0,"quantity":2.0})", -8, -8},
        {R"({"variationId":1,"price":-4.0,"discount":"1"})", 0, 0},
        {R"({"variationId":1,"price":"12.5","quantity":"2"})", 25, std::nullopt},
        {R"({"variationId":1,"price":"abc","quantity":true})", 0, std::nullopt},
    };
    for (const PriceCase& c : cases) {
        const Json line = Json::parse(c.line);
        EXPECT_DOUBLE_EQ(Cart::lineTotal(line), c.total) << c.line;
        // An empty payload means the line must be refused: numbers given as text make fromJson
        // throw, though the cart still prices "12.5" times "2" as 25.
        if (c.payload) {
            const CartLine read = CartLine::fromJson(line);
            EXPECT_DOUBLE_EQ(read.discountedPrice() * read.quantity, *c.payload) << c.line;
        } else {
            EXPECT_THROW(CartLine::fromJson(line), JsonKindError) << c.line;
        }
    }
}

// Blank text and zero, as text or as a number, hide the old price. Text that is no number shows
// it, so "abc" counts as a discount here although the price table above charges the full 10 for
// it.
TEST(CartPriceTest, StruckThroughOnlyForANonZeroDiscount) {
    const std::pair<const char*, bool> cases[] = {
        {R"({})", false},
        {R"({"discount":""})", false},
        {R"({"discount":"  "})", false},
        {R"({"discount":"0"})", false},
        {R"({"discount":"0.00"})", false},
        {R"({"discount":0.0})", false},
        {R"({"discount":"abc"})", true},
        {R"({"discount":"2"})", true},
        {R"({"discount":2.0})", true},
        {R"({"discount":"-1"})", true},
    };
    for (const auto& [line, shows] : cases)
        EXPECT_EQ(Cart::showsDiscount(Json::parse(line)), shows) << line;
}

TEST(CartPriceTest, UnitChoiceAndFieldEntries) {
    EXPECT_EQ(Cart::basePrice("1.25"), 1.25);
    EXPECT_EQ(Cart::basePrice(""), 0.0);
    EXPECT_EQ(Cart::basePrice("n/a"), 0.0);

    UnitModel dozen;
    dozen.id = 3;
    dozen.shortName = "dz";
    dozen.baseUnitMultiplier = 12;
    UnitModel piece;
    piece.id = 1;
    piece.shortName = "pc";
    Json line = Json::parse(R"({"variationId":5,"price":1.25,"quantity":2.0})");
    // The new price is the base price times the multiplier, 1.25 * 12 = 15.0, and the quantity
    // keeps its value. Comparing the dumped text also proves that the price stays a real number.
    Cart::chooseUnit(line, dozen, Cart::basePrice("1.25"));
    EXPECT_EQ(line["price"].dump(), "15.0");
    EXPECT_EQ(line["unit"]["id"], 3);
    EXPECT_EQ(line["quantity"].dump(), "2.0");
    // The base price is passed again because the line now holds 15.0, the price of the dozen.
    Cart::chooseUnit(line, piece, 1.25);
    EXPECT_EQ(line["price"].dump(), "1.25") << "a unit without multiplier keeps the base price";

    const std::vector<UnitModel> units = {piece, dozen};
    // The line carries unit id 1 from the last chooseUnit call, so index 0 beats the product's
    // unit 3, which sits at index 1.
    EXPECT_EQ(Cart::selectedUnit(units, line, 3), 0u) << "the line's own unit first";
    EXPECT_EQ(Cart::selectedUnit(units, Json::object(), 3), 1u) << "then the product's unit";
    EXPECT_EQ(Cart::selectedUnit(units, Json::object(), 9), 0u) << "then the first";
    // An id written as text does not match unit 3, and with no product unit given the first entry
    // is used.
    EXPECT_EQ(Cart::selectedUnit(units, Json::parse(R"({"unit":{"id":"3"}})"), std::nullopt), 0u);

    // The second argument is the fallback for text that is no number; a negative price is a number
    // and is kept.
    EXPECT_EQ(Cart::priceFromField("12.5", 3), 12.5);
    EXPECT_EQ(Cart::priceFromField("-2", 3), -2.0);
    EXPECT_EQ(Cart::priceFromField("abc", 3), 3.0);
    EXPECT_EQ(Cart::priceFromField("", 3), 3.0);
    EXPECT_EQ(Cart::quantityFromField("2"), 2.0);
    EXPECT_EQ(Cart::quantityFromField(" 0.5 "), 0.5);
    // Zero, negatives and nan give no quantity at all, so a caller can tell a refused entry from a
    // number.
    EXPECT_EQ(Cart::quantityFromField("0"), std::nullopt);
    EXPECT_EQ(Cart::quantityFromField("-1"), std::nullopt);
    EXPECT_EQ(Cart::quantityFromField("nan"), std::nullopt);
}
