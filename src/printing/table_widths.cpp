/*
 * Shares the twelve twelfths of a ticket row among its columns: the figure columns are sized one
 * by one, then cut back together if needed, and the name column takes the rest.
 */
#include "printing/table_widths.h"

#include "printing/latin1_text.h"

#include <algorithm>
#include <numeric>

std::vector<int> TableWidths::fit(const EscPosEncoder& paper, const std::vector<Figures>& figures) {
    std::vector<int> widths{0};
    for (const Figures& column : figures) {
        qsizetype longest = 0;
        for (const std::string& text : column.texts)
            longest = std::max(longest, Latin1Text::encode(text).size());
        int twelfths = column.twelfths;
        while (twelfths < 11 && paper.columnChars(twelfths) < longest + column.spare)
            ++twelfths;
        widths.push_back(twelfths);
    }
    // Figures too long for any table give back what they took, widest first.
    while (std::accumulate(widths.begin() + 1, widths.end(), 0) > 11) {
        auto widest = std::max_element(widths.begin() + 1, widths.end());
        --*widest;
    }
    widths[0] = 12 - std::accumulate(widths.begin() + 1, widths.end(), 0);
    return widths;
}
