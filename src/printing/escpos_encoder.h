#pragma once

#include "printing/escpos_ticket.h"

#include <QByteArray>

enum class PaperSize {
    mm80, // 576 dots: 48 characters a line in font A, 64 in font B
    mm58, // 384 dots: 32 characters a line in font A, 42 in font B
};

// Turns a ticket into ESC/POS bytes. Every ticket starts from plain,
// left-aligned, normal-size text, and each text writes only the style
// commands that differ from the style the previous one left behind.
class EscPosEncoder {
public:
    explicit EscPosEncoder(PaperSize paper = PaperSize::mm80) : m_paper(paper) {}

    QByteArray encode(const EscPosTicket& ticket) const;

    PaperSize paper() const { return m_paper; }
    int paperDots() const;
    // Characters of that font and magnification that fit a full line.
    int charsPerLine(EscPosFont font = EscPosFont::a, int width = 1) const;
    // Characters of that font and magnification a row's column of
    // `twelfths` holds.
    int columnChars(int twelfths, EscPosFont font = EscPosFont::a, int width = 1) const;

    static int charDots(EscPosFont font) { return font == EscPosFont::a ? 12 : 9; }

private:
    PaperSize m_paper;
};
