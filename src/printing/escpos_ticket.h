#pragma once

#include "printing/escpos_style.h"

#include <QImage>

#include <string>
#include <variant>
#include <vector>

// One column of a row: its width in twelfths of the paper width (1 to 12).
struct EscPosColumn {
    std::string text;
    int width = 12;
    EscPosStyle style{};
};

// The operations a ticket is written in. Texts are UTF-8; the encoder turns
// them into the printer's Latin-1.
namespace EscPosOp {
struct Text {
    std::string text;
    EscPosStyle style;
};
// One printed line of columns; a text longer than its column (or holding a
// line feed) continues in the same column on the following lines.
struct Row {
    std::vector<EscPosColumn> columns;
};
// A full line of "-" in plain text.
struct Rule {};
struct Feed {
    int lines = 1;
};
// A picture at its own pixel size.
struct Image {
    QImage image;
    EscPosAlign align = EscPosAlign::left;
    // For a picture of drawn text, the text it shows (never printed), so a
    // layout can be checked by what it says.
    std::string source;
};
// Opens the cash drawer.
struct Pulse {};
struct Cut {};
} // namespace EscPosOp

using EscPosOperation = std::variant<EscPosOp::Text, EscPosOp::Row, EscPosOp::Rule, EscPosOp::Feed,
                                     EscPosOp::Image, EscPosOp::Pulse, EscPosOp::Cut>;

// A ticket as a list of operations, built by a layout and turned into bytes by
// EscPosEncoder in a separate step, so a layout can be checked by its texts
// and styles.
class EscPosTicket {
public:
    EscPosTicket& text(std::string text, EscPosStyle style = {});
    // Throws std::invalid_argument when a width is outside 1..12 or the widths
    // do not add up to 12.
    EscPosTicket& row(std::vector<EscPosColumn> columns);
    EscPosTicket& rule();
    // ESC d takes one byte: the count is kept within 0..255.
    EscPosTicket& feed(int lines);
    EscPosTicket& image(QImage image, EscPosAlign align = EscPosAlign::left, std::string source = {});
    EscPosTicket& pulse();
    EscPosTicket& cut();

    const std::vector<EscPosOperation>& operations() const { return m_operations; }

private:
    std::vector<EscPosOperation> m_operations;
};
