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

// A blank may end a line unless a figure follows it: a figure stays with the
// word before it ("QR 1650.25", "2024-05-01 08:00"), unless that word is a
// label ("Open Date:").
bool breaksBefore(const QByteArray& text, qsizetype blank) {
    const auto digit = [&](qsizetype i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const qsizetype next = blank + 1;
    const bool figure = digit(next) || (next < text.size() && text[next] == '-' && digit(next + 1));
    return !figure || (blank > 0 && text[blank - 1] == ':');
}

// A text longer than the line, cut at its last blank that leaves a piece
// which fits, so the printer's own wrap never splits a word or an amount; a
// word longer than the line is cut where the line ends.
std::vector<QByteArray> wrapped(QByteArray text, int capacity) {
    std::vector<QByteArray> lines;
    const auto indent = [](const QByteArray& line) {
        qsizetype blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ')
            ++blanks;
        return blanks;
    };
    while (text.size() > capacity) {
        qsizetype blank = text.lastIndexOf(' ', capacity);
        while (blank > indent(text) && !breaksBefore(text, blank))
            blank = text.lastIndexOf(' ', blank - 1);
        if (blank <= indent(text)) {
            lines.push_back(text.left(capacity));
            text = text.mid(capacity);
            continue;
        }
        QByteArray piece = text.left(blank);
        while (piece.endsWith(' '))
            piece.chop(1);
        lines.push_back(piece);
        text = text.mid(blank + 1);
        text = text.mid(indent(text));
    }
    if (!text.isEmpty() || lines.empty())
        lines.push_back(text);
    return lines;
}

class Writer {
public:
    Writer(const EscPosEncoder& encoder, QByteArray& out) : m_encoder(encoder), m_out(out) {}

    void operator()(const EscPosOp::Text& op) {
        const QByteArray text = Latin1Text::encode(op.text);
        const int capacity =
            std::max(1, m_encoder.charsPerLine(op.style.font, magnification(op.style.width)));
        const QList<QByteArray> paragraphs = text.split(LF);
        const bool fits = std::all_of(paragraphs.begin(), paragraphs.end(),
                                      [capacity](const QByteArray& p) { return p.size() <= capacity; });
        if (fits) {
            line(text, op.style);
            return;
        }
        for (const QByteArray& paragraph : paragraphs)
            for (const QByteArray& piece : wrapped(paragraph, capacity))
                line(piece, op.style);
    }

    void operator()(const EscPosOp::Row& op) {
        const int dotsPerTwelfth = m_encoder.paperDots() / 12;
        std::vector<Column> columns;
        columns.reserve(op.columns.size());
        int left = 0;
        for (const auto& c : op.columns) {
            Column column;
            column.left = left;
            column.dots = c.width * dotsPerTwelfth;
            column.style = c.style;
            column.charDots = EscPosEncoder::charDots(c.style.font) * magnification(c.style.width);
            column.text = Latin1Text::encode(c.text);
            column.cut();
            left += column.dots;
            columns.push_back(std::move(column));
        }
        separate(columns);

        size_t lineCount = 1;
        for (const Column& column : columns)
            lineCount = std::max(lineCount, column.lines.size());
        for (size_t line = 0; line < lineCount; ++line) {
            for (const Column& column : columns) {
                if (line >= column.lines.size() || column.lines[line].isEmpty())
                    continue;
                const QByteArray& piece = column.lines[line];
                position(column.start(piece));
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
    // One column of a row, cut into the pieces its lines print. A column may
    // keep one character free at either edge so its text stays apart from
    // its neighbour's.
    struct Column {
        QByteArray text;
        std::vector<QByteArray> lines;
        int left = 0;
        int dots = 0;
        int charDots = 12;
        int spareLeft = 0;
        int spareRight = 0;
        EscPosStyle style;

        int capacity() const { return std::max(1, (dots - (spareLeft + spareRight) * charDots) / charDots); }

        // A line feed in the text starts a new line of the column; a piece
        // longer than the column continues below it.
        void cut() {
            lines.clear();
            const int chars = capacity();
            for (const QByteArray& paragraph : text.split(LF)) {
                if (paragraph.isEmpty())
                    lines.emplace_back();
                for (qsizetype from = 0; from < paragraph.size(); from += chars)
                    lines.push_back(paragraph.mid(from, chars));
            }
        }

        int start(const QByteArray& piece) const {
            const int from = left + spareLeft * charDots;
            const int room = dots - (spareLeft + spareRight) * charDots;
            const int textDots = static_cast<int>(piece.size()) * charDots;
            int at = from;
            if (style.align == EscPosAlign::right)
                at = from + room - textDots;
            else if (style.align == EscPosAlign::center)
                at = from + (room - textDots) / 2;
            return std::max(at, left);
        }
        int end(const QByteArray& piece) const {
            return start(piece) + static_cast<int>(piece.size()) * charDots;
        }
        bool fills(const QByteArray& piece) const { return piece.size() >= capacity(); }
    };

    // Two neighbours' texts that would touch on a line (less than a
    // character between them) are moved apart: the one that fills its column
    // continues on the next line, as a longer text does; a text with room
    // moves inside its column. Rows whose texts stand apart are untouched.
    static void separate(std::vector<Column>& columns) {
        for (size_t round = 0; round < 2 * columns.size(); ++round) {
            bool moved = false;
            for (size_t i = 0; i + 1 < columns.size(); ++i) {
                Column& a = columns[i];
                Column& b = columns[i + 1];
                const size_t shared = std::min(a.lines.size(), b.lines.size());
                for (size_t line = 0; line < shared; ++line) {
                    const QByteArray& pa = a.lines[line];
                    const QByteArray& pb = b.lines[line];
                    if (pa.isEmpty() || pb.isEmpty() ||
                        b.start(pb) - a.end(pa) >= std::min(a.charDots, b.charDots))
                        continue;
                    int* spare = nullptr;
                    if (a.fills(pa))
                        spare = &a.spareRight;
                    else if (b.fills(pb))
                        spare = &b.spareLeft;
                    else
                        spare = a.style.align == EscPosAlign::left ? &b.spareLeft : &a.spareRight;
                    if (*spare == 0) {
                        *spare = 1;
                        a.cut();
                        b.cut();
                        moved = true;
                    }
                    break;
                }
            }
            if (!moved)
                return;
        }
    }

    void line(const QByteArray& text, const EscPosStyle& wanted) {
        position(0);
        style(wanted);
        m_out += EscPosCommands::kanjiCancel();
        m_out += text;
        m_out += LF;
    }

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

int EscPosEncoder::columnChars(int twelfths, EscPosFont font, int width) const {
    return std::max(1, twelfths * (paperDots() / 12) / (charDots(font) * magnification(width)));
}

QByteArray EscPosEncoder::encode(const EscPosTicket& ticket) const {
    QByteArray out;
    out.reserve(4096);
    Writer writer(*this, out);
    for (const auto& operation : ticket.operations())
        std::visit(writer, operation);
    return out;
}
