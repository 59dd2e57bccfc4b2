#pragma once

#include "printing/escpos_encoder.h"

#include <string>
#include <vector>

// The widths of a ticket's table whose first column holds names, which may
// continue on the next line, and whose other columns hold figures, which
// must never be split.
class TableWidths {
public:
    struct Figures {
        int twelfths = 1;               // the usual width
        std::vector<std::string> texts; // every text the column prints, its heading too
        // Characters to keep free beside the longest text, where the
        // neighbouring column's figures could otherwise touch it.
        int spare = 0;
    };

    // The first column's width, then each figure column's: a figure column
    // keeps its usual width while its texts fit and grows only as far as its
    // longest text needs; the first column takes what is left (one twelfth
    // at least).
    static std::vector<int> fit(const EscPosEncoder& paper, const std::vector<Figures>& figures);
};
