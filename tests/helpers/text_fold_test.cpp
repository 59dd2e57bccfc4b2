#include "helpers/text_fold.h"

#include <QString>

#include <algorithm>

#include <gtest/gtest.h>

// The product search folds with Qt's lower-casing; plain ASCII takes a
// shorter road that must land on the same bytes.
TEST(TextFoldTest, FoldsAsQtLowerCasesTheWholeText) {
    const char* const texts[] = {
        "",          "SKU-000100",   "Karak Çay",  "ÇAY SADE", "KEBAB [1] 100% _x_", "Tab\tand\x01 control",
        "ΣΟΦΙΑ",     "İstanbul",     "STRAßE",     "قهوة CAFE", "Ｆｕｌｌ ＷＩＤＴＨ",      "mixed ÀÉÎ abc",
    };
    // Texts that fold to themselves, and bytes that are no UTF-8 (Qt mends them).
    const char* const more[] = {"شاي كرك",
                                "crème brûlée",
                                "σοφία ς",
                                "\xC3(",
                                "\xE2\x84",
                                "\xC0\xAF overlong",
                                "\xED\xA0\x80 surrogate",
                                "\xF4\x90\x80\x80 beyond",
                                "\xF0\x9F\x98\x80 emoji"};
    for (const auto& list : {std::vector<const char*>(std::begin(texts), std::end(texts)),
                             std::vector<const char*>(std::begin(more), std::end(more))})
        for (const char* text : list) {
            SCOPED_TRACE(text);
            const std::string qt = QString::fromUtf8(text).toLower().toStdString();
            EXPECT_EQ(TextFold::folded(text), qt);
            EXPECT_EQ(TextFold::isFolded(text), qt == text);
        }
    EXPECT_EQ(TextFold::folded("SKU-0001"), "sku-0001");
    EXPECT_EQ(TextFold::folded("ÇAY"), "çay");
}

// The ways a text's beginning may be written, for the search's name ranges:
// exactly the beginnings whose fold begins with the prefix.
TEST(TextFoldTest, BeginningsAreEveryWayOfWritingAFoldedPrefix) {
    using Texts = std::vector<std::string>;
    const struct {
        const char* prefix;
        Texts expected;
    } cases[] = {
        {"ab", {"AB", "Ab", "aB", "ab"}},
        {"7-", {"7-"}},
        {"é", {"É", "é"}},
        {"çay", {"ÇAY", "ÇAy", "ÇaY", "Çay", "çAY", "çAy", "çaY", "çay"}},
        {"k", {"K", "k", "\u212A"}}, // the Kelvin sign folds to k
        {"i", {"I", "i", "İ"}},      // İ folds to i and a combining dot
        {"i\u0307s", {"I\u0307S", "I\u0307s", "i\u0307S", "i\u0307s", "İS", "İs"}},
        {"σ", {"Σ", "σ"}},
        {"كرك", {"كرك"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::optional<Texts> found = TextFold::beginnings(c.prefix, 64);
        ASSERT_TRUE(found);
        std::sort(found->begin(), found->end());
        Texts expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(*found, expected);
        for (const std::string& start : *found)
            EXPECT_EQ(TextFold::folded(start + "x").rfind(c.prefix, 0), 0u) << start;
    }
    EXPECT_EQ(TextFold::beginnings("abcd", 16)->size(), 16u);
    EXPECT_FALSE(TextFold::beginnings("abcde", 16)) << "more than the most asked for";
}
