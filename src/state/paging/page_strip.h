#pragma once

#include <vector>

// The page-number strips under the paged lists: the pages to show as
// buttons, in order, with 0 standing for an ellipsis "...". Both are empty
// when there are no pages.
namespace PageStrip {

// The product list's strip: two pages either side of the current one, the
// first and last pages beyond them (10 pages, on page 5: 1 ... 3 4 5 6 7 ... 10).
std::vector<long long> around(long long current, long long pages);

// The purchase list's strip: the first and last pages and one page either
// side of the current one, one ellipsis per gap (10 pages, on page 5:
// 1 ... 4 5 6 ... 10).
std::vector<long long> compact(long long current, long long pages);

} // namespace PageStrip
