#pragma once

#include "printing/escpos_encoder.h"

#include <QByteArray>

#include <string>
#include <vector>

// Turns ESC/POS bytes back into readable lines, for golden files of whole
// tickets. A text line is drawn as it would stand on the paper (a grid of
// font-A characters, 48 or 32 a line), followed by its styles in braces when
// any is not plain; pictures, feeds, the pulse and the cut become
// placeholders such as "<image 600 wide, 2 stripes>" and "<cut>".
class EscPosDecoder {
public:
    explicit EscPosDecoder(PaperSize paper = PaperSize::mm80) : m_paper(paper) {}

    std::vector<std::string> lines(const QByteArray& bytes) const;
    // The lines, each ended by a line feed.
    std::string text(const QByteArray& bytes) const;

private:
    PaperSize m_paper;
};
