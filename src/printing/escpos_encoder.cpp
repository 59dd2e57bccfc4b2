#include "printing/escpos_encoder.h"

#include "printing/escpos_commands.h"
#include "printing/latin1_text.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char LF = 0x0a;

int magnification(int value) {
    return std::clamp(value, 1, 8);
}

class Writer {
public:
    Writer(const EscPosEncoder& encoder, QByteArray& out) : m_encoder(encoder), m_out(out) {}

    void operator()(const EscPosOp::Text& op) {
        position(0);
        style(op.style);
        m_out += EscPosCommands::kanjiCancel();
        m_out += Latin1Text::encode(op.text);
        m_out += LF;
    }

    void operator()(const EscPosOp::Row& op) {
        const int dotsPerTwelfth = m_encoder.paperDots() / 12;
        struct Column {
            std::vector<QByteArray> lines;
            int left = 0;
            int dots = 0;
            int charDots = 12;
            EscPosStyle style;
        };
        std::vector<Column> columns;
        columns.reserve(op.columns.size());
        size_t lineCount = 1;
        int left = 0;
        for (const auto& c : op.columns) {
            Column column;
            column.left = left;
            column.dots = c.width * dotsPerTwelfth;
            column.style = c.style;
            column.charDots = EscPosEncoder::charDots(c.style.font) * magnification(c.style.width);
            const int capacity = std::max(1, column.dots / column.charDots);
            // A line feed in the text starts a new line of the column; a
            // piece longer than the column continues below it.
            for (const QByteArray& paragraph : Latin1Text::encode(c.text).split(LF)) {
                if (paragraph.isEmpty())
                    column.lines.emplace_back();
                for (qsizetype from = 0; from < paragraph.size(); from += capacity)
                    column.lines.push_back(paragraph.mid(from, capacity));
            }
            lineCount = std::max(lineCount, column.lines.size());
            left += column.dots;
            columns.push_back(std::move(column));
        }
        for (size_t line = 0; line < lineCount; ++line) {
            for (const Column& column : columns) {
                if (line >= column.lines.size() || column.lines[line].isEmpty())
                    continue;
                const QByteArray& piece = column.lines[line];
                const int textDots = static_cast<int>(piece.size()) * column.charDots;
                int at = column.left;
                if (column.style.align == EscPosAlign::right)
                    at = column.left + column.dots - textDots;
                else if (column.style.align == EscPosAlign::center)
                    at = column.left + (column.dots - textDots) / 2;
                position(std::max(at, column.left));
                // The position places the text inside its column; a justification
                // command would move the whole line instead.
                EscPosStyle placed = column.style;
                placed.align = EscPosAlign::left;
                style(placed);
                m_out += EscPosCommands::kanjiCancel();
                m_out += piece;
            }
            m_out += LF;
        }
    }

    void operator()(const EscPosOp::Rule&) {
        (*this)(EscPosOp::Text{std::string(m_encoder.charsPerLine(), '-'), EscPosStyle{}});
    }

    void operator()(const EscPosOp::Feed& op) {
        m_out += ESC;
        m_out += 'd';
        m_out += static_cast<char>(std::clamp(op.lines, 0, 255));
    }

    void operator()(const EscPosOp::Image& op) {
        style(EscPosStyle{.align = op.align});
        m_out += EscPosCommands::kanjiCancel();
        m_out += QByteArray("\x1b\x33\x00", 3); // line spacing 0: stripes touch
        bitImage(op.image);
        m_out += QByteArray("\x1b\x32", 2); // default line spacing
    }

    void operator()(const EscPosOp::Pulse&) { m_out += EscPosCommands::drawerPulse(); }
    void operator()(const EscPosOp::Cut&) { m_out += EscPosCommands::cut(); }

private:
    void position(int dots) {
        m_out += ESC;
        m_out += '$';
        m_out += static_cast<char>(dots & 0xff);
        m_out += static_cast<char>((dots >> 8) & 0xff);
    }

    void style(const EscPosStyle& wanted) {
        if (wanted.align != m_current.align) {
            m_out += ESC;
            m_out += 'a';
            m_out += static_cast<char>(wanted.align == EscPosAlign::left     ? 0
                                       : wanted.align == EscPosAlign::center ? 1
                                                                             : 2);
        }
        if (wanted.bold != m_current.bold) {
            m_out += ESC;
            m_out += 'E';
            m_out += static_cast<char>(wanted.bold ? 1 : 0);
        }
        if (wanted.reverse != m_current.reverse) {
            m_out += GS;
            m_out += 'B';
            m_out += static_cast<char>(wanted.reverse ? 1 : 0);
        }
        if (wanted.font != m_current.font) {
            m_out += ESC;
            m_out += 'M';
            m_out += static_cast<char>(wanted.font == EscPosFont::a ? 0 : 1);
        }
        const int w = magnification(wanted.width), h = magnification(wanted.height);
        if (w != magnification(m_current.width) || h != magnification(m_current.height)) {
            m_out += GS;
            m_out += '!';
            m_out += static_cast<char>(((w - 1) << 4) | (h - 1));
        }
        m_current = wanted;
    }

    // 24-dot double-density stripes (ESC * 33): three bytes a column, the top
    // dot in the high bit; the last stripe is padded with white. A pixel is
    // black when its luminance, over a white background, is below the middle
    // (its inverted luminance above 127).
    void bitImage(const QImage& source) {
        if (source.isNull())
            return;
        const QImage image =
            source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied
                ? source
                : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int width = image.width();
        const int height = image.height();
        for (int top = 0; top < height; top += 24) {
            m_out += QByteArray("\x1b\x2a\x21", 3);
            m_out += static_cast<char>(width & 0xff);
            m_out += static_cast<char>((width >> 8) & 0xff);
            const qsizetype start = m_out.size();
            m_out.resize(start + qsizetype(width) * 3, '\0');
            char* data = m_out.data() + start;
            for (int r = 0; r < 24 && top + r < height; ++r) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(top + r));
                const int byteIndex = r / 8;
                const char bit = static_cast<char>(0x80 >> (r % 8));
                for (int x = 0; x < width; ++x) {
                    const QRgb p = line[x];
                    // Premultiplied over white: each channel plus the missing alpha.
                    const int white = 255 - qAlpha(p);
                    const int weighted =
                        299 * (qRed(p) + white) + 587 * (qGreen(p) + white) + 114 * (qBlue(p) + white);
                    // Rounded luminance below 128; without a branch, as
                    // pictures of text are a coin toss per pixel.
                    data[x * 3 + byteIndex] |= static_cast<char>(bit & -static_cast<int>(weighted < 127500));
                }
            }
            m_out += LF;
        }
    }

    const EscPosEncoder& m_encoder;
    QByteArray& m_out;
    EscPosStyle m_current{};
};

} // namespace

int EscPosEncoder::paperDots() const {
    return m_paper == PaperSize::mm80 ? 576 : 384;
}

int EscPosEncoder::charsPerLine(EscPosFont font, int width) const {
    return paperDots() / (charDots(font) * magnification(width));
}

QByteArray EscPosEncoder::encode(const EscPosTicket& ticket) const {
    QByteArray out;
    out.reserve(4096);
    Writer writer(*this, out);
    for (const auto& operation : ticket.operations())
        std::visit(writer, operation);
    return out;
}
