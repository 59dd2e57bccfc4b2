/*
 * Checks that the page count is total over size rounded up, so 101 by 25 gives 5, and 0 when
 * either is zero or negative.
 */
#include "helpers/paging.h"

#include <gtest/gtest.h>

TEST(PagingTest, PagesAreTheQuotientRoundedUp) {
    struct Case {
        long long total, size, pages;
    };
    for (const Case& c : {Case{0, 10, 0}, Case{1, 10, 1}, Case{10, 10, 1}, Case{11, 10, 2}, Case{20, 10, 2},
                          Case{101, 25, 5}, Case{5, 0, 0}, Case{-3, 10, 0}, Case{7, -1, 0}})
        EXPECT_EQ(Paging::pageCount(c.total, c.size), c.pages) << c.total << " / " << c.size;
}
