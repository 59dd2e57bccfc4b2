/*
 * Follows a cart line's discount and description through the edit dialog: open copies them from
 * the JSON line into text fields, choose switches between fixed and percentage, and submitInto
 * writes them back. Cart then prices the changed line, which ties what was typed to what is
 * charged. In the longer test one line is submitted repeatedly, and each new dialog opens on what
 * the last one stored.
 */
#include "sale/cart.h"
#include "sale/line_dialog.h"

#include <gtest/gtest.h>

TEST(LineDialogTest, OpensOnTheLinesDiscountKind) {
    struct Case {
        const char* line;
        LineDialog::Kind kind;
        const char* fixed;
        const char* percentage;
        const char* description;
    };
    using K = LineDialog::Kind;
    // A missing or null discount_type opens as fixed, and text other than "fixed" as percentage.
    // For "bogus" the stored "3" is dropped, so both fields are empty. Numbers become text as JSON
    // writes them: 10.0 gives "10.0".
    const Case cases[] = {
        {R"({"variationId":5})", K::Fixed, "", "", ""},
        {R"({"discount":"10","discount_type":"percentage","description":"no ice"})", K::Percentage, "", "10",
         "no ice"},
        {R"({"discount":"5"})", K::Fixed, "5", "", ""},
        {R"({"discount":2.5,"discount_type":"fixed"})", K::Fixed, "2.5", "", ""},
        {R"({"discount":10.0,"discount_type":"percentage"})", K::Percentage, "", "10.0", ""},
        {R"({"discount":"3","discount_type":"bogus"})", K::Percentage, "", "", ""},
        {R"({"discount":null,"discount_type":null,"description":null})", K::Fixed, "", "", ""},
    };
    for (const Case& c : cases) {
        const LineDialog dialog = LineDialog::open(Json::parse(c.line));
        EXPECT_EQ(dialog.kind, c.kind) << c.line;
        EXPECT_EQ(dialog.fixedText, c.fixed) << c.line;
        EXPECT_EQ(dialog.percentageText, c.percentage) << c.line;
        EXPECT_EQ(dialog.description, c.description) << c.line;
    }
}

TEST(LineDialogTest, SwitchingKindsAndSubmitting) {
    Json line = Json::parse(R"({"variationId":5,"price":10.0,"quantity":3.0})");
    LineDialog dialog = LineDialog::open(line);
    dialog.fixedText = "5";
    // Switching to percentage clears the fixed text, and switching back does not restore the "5".
    dialog.choose(LineDialog::Kind::Percentage);
    dialog.choose(LineDialog::Kind::Fixed);
    EXPECT_EQ(dialog.fixedText, "") << "only one kind of discount survives";
    dialog.choose(LineDialog::Kind::Fixed);
    dialog.fixedText = "2.5";
    dialog.description = "hot";
    // New keys are appended after the existing ones, and the discount is stored as text. The cart
    // then charges (10.0 - 2.5) * 3 = 22.5.
    dialog.submitInto(line);
    EXPECT_EQ(
        line.dump(),
        R"({"variationId":5,"price":10.0,"quantity":3.0,"description":"hot","discount":"2.5","discount_type":"fixed"})");
    EXPECT_DOUBLE_EQ(Cart::lineTotal(line), 22.5);

    // Kept exactly as typed; the cart prices what is no number as no discount.
    LineDialog typed = LineDialog::open(line);
    typed.choose(LineDialog::Kind::Percentage);
    typed.percentageText = "abc";
    typed.submitInto(line);
    EXPECT_EQ(line["discount"], "abc");
    EXPECT_EQ(line["discount_type"], "percentage");
    EXPECT_DOUBLE_EQ(Cart::lineTotal(line), 30);
    EXPECT_TRUE(Cart::showsDiscount(line));

    // This dialog opens as percentage with "abc" because the line kept both, so the percentage
    // field is the one to empty. Submitting writes an empty discount instead of removing the key.
    LineDialog cleared = LineDialog::open(line);
    cleared.percentageText.clear();
    cleared.submitInto(line);
    EXPECT_EQ(line["discount"], "");
    EXPECT_FALSE(Cart::showsDiscount(line));
}

namespace {

TEST(LineDialogTest, RefusesANegativeDiscount) {
    struct Case {
        LineDialog::Kind kind;
        const char* text;
        bool refused;
    };
    const auto fixed = LineDialog::Kind::Fixed, percentage = LineDialog::Kind::Percentage;
    // Only a number below zero is refused. 150 percent, text that is no number and an empty field
    // pass, and the cart prices them as 0 or as no discount.
    for (const Case& c : {Case{percentage, "-1e308", true}, Case{fixed, "-0.5", true}, Case{percentage, "150", false},
                          Case{fixed, "2.5", false}, Case{fixed, "abc", false}, Case{fixed, "", false}}) {
        LineDialog dialog;
        dialog.kind = c.kind;
        (c.kind == fixed ? dialog.fixedText : dialog.percentageText) = c.text;
        // refusal returns a value only when it refuses, so having one is the verdict; its content
        // is not compared.
        EXPECT_EQ(dialog.refusal().has_value(), c.refused) << c.text;
    }
}

} // namespace
