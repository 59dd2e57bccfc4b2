/*
 * Checks the two page strips, the wider around() and the narrower compact(), by turning each into
 * text and comparing it with a table of current page and page count.
 */
#include "state/paging/page_strip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The strip as the screen reads it: numbers, "..." for 0.
std::string text(const std::vector<long long>& strip) {
    std::string out;
    for (long long page : strip) {
        // The separator goes in front of each entry but the first, so an empty strip stays an
        // empty string.
        if (!out.empty())
            out += ' ';
        out += page == 0 ? std::string("...") : std::to_string(page);
    }
    return out;
}

struct StripCase {
    long long current;
    long long pages;
    const char* around;
    const char* compact;
};

class PageStripTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(PageStripTest, ReadsAsTheListsShowIt) {
    const StripCase& c = GetParam();
    EXPECT_EQ(text(PageStrip::around(c.current, c.pages)), c.around) << c.current << " of " << c.pages;
    EXPECT_EQ(text(PageStrip::compact(c.current, c.pages)), c.compact) << c.current << " of " << c.pages;
}

// Both strips keep the first and last page; around() adds two neighbours on each side, compact()
// one. At 4 of 10 the wide window is 2 to 6 and touches page 1, so no dots go there, while the
// narrow one is 3 to 5 and leaves dots for page 2 alone. Zero pages give an empty strip.
INSTANTIATE_TEST_SUITE_P(Pages, PageStripTest,
                         ::testing::Values(StripCase{1, 0, "", ""}, StripCase{1, 1, "1", "1"},
                                           StripCase{1, 2, "1 2", "1 2"}, StripCase{2, 2, "1 2", "1 2"},
                                           StripCase{1, 3, "1 2 3", "1 2 3"},
                                           StripCase{1, 5, "1 2 3 ... 5", "1 2 ... 5"},
                                           StripCase{1, 10, "1 2 3 ... 10", "1 2 ... 10"},
                                           StripCase{3, 10, "1 2 3 4 5 ... 10", "1 2 3 4 ... 10"},
                                           StripCase{4, 10, "1 2 3 4 5 6 ... 10", "1 ... 3 4 5 ... 10"},
                                           StripCase{5, 10, "1 ... 3 4 5 6 7 ... 10", "1 ... 4 5 6 ... 10"},
                                           StripCase{7, 10, "1 ... 5 6 7 8 9 10", "1 ... 6 7 8 ... 10"},
                                           StripCase{10, 10, "1 ... 8 9 10", "1 ... 9 10"}));

} // namespace
