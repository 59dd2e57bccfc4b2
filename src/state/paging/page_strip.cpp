/*
 * Computes the page-button strips from the current page and the page count alone, with 0 where
 * pages are skipped.
 */
#include "state/paging/page_strip.h"

namespace PageStrip {

std::vector<long long> around(long long current, long long pages) {
    std::vector<long long> strip;
    if (pages <= 0)
        return strip;
    if (current > 3) {
        strip.push_back(1);
        // On page 4 the loop starts at 2, right after 1; only from page 5 on is anything skipped.
        if (current > 4)
            strip.push_back(0);
    }
    for (long long i = current - 2; i <= current + 2; ++i)
        if (i >= 1 && i <= pages)
            strip.push_back(i);
    if (current < pages - 2) {
        if (current < pages - 3)
            strip.push_back(0);
        strip.push_back(pages);
    }
    return strip;
}

std::vector<long long> compact(long long current, long long pages) {
    std::vector<long long> strip;
    for (long long i = 1; i <= pages; ++i) {
        // Skipped pages add a 0 only if the last entry is not one already.
        if (i == 1 || i == pages || (i >= current - 1 && i <= current + 1))
            strip.push_back(i);
        else if (strip.empty() || strip.back() != 0)
            strip.push_back(0);
    }
    return strip;
}

} // namespace PageStrip
