/*
 * Walks a ticket's bytes once, keeping the printer state that commands set (style, position,
 * picture) and gathering text in segments until a line feed lays them out as one line. Unknown
 * bytes take the same path as text, so they show in the output where they stood. Each call decodes
 * with a fresh Decoder, so no state passes from one ticket to the next.
 */
#include "escpos_decoder.h"

#include <QString>

#include <algorithm>

namespace {

// A run of text in one style. The dots are the last position set on the line, not where the run
// before ended.
struct Segment {
    int dots = 0;
    EscPosStyle style;
    QByteArray text; // Latin-1
};

// Names only what differs from plain, so an empty result means a plain style. Bold at double size
// gives "bold 2x2".
std::string describe(const EscPosStyle& style) {
    std::string out;
    auto add = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    if (style.align == EscPosAlign::center)
        add("center");
    if (style.align == EscPosAlign::right)
        add("right");
    if (style.bold)
        add("bold");
    if (style.reverse)
        add("reverse");
    if (style.font == EscPosFont::b)
        add("fontB");
    if (style.width != 1 || style.height != 1)
        add(std::to_string(style.width) + "x" + std::to_string(style.height));
    return out;
}

std::string hex(unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 15]};
}

class Decoder {
public:
    Decoder(PaperSize paper, const QByteArray& bytes) : m_encoder(paper), m_bytes(bytes) {}

    std::vector<std::string> run() {
        while (m_at < m_bytes.size()) {
            const unsigned char c = byte(m_at++);
            if (c == 0x0a)
                endLine();
            else if (c == 0x1b)
                escape();
            else if (c == 0x1d)
                groupSeparator();
            else if (c == 0x1c && byte(m_at) == 0x2e)
                ++m_at; // FS . precedes every text and picture
            else if (c >= 0x20)
                textByte(static_cast<char>(c));
            else
                textUnknown(c, 0);
        }
        // Text without a closing line feed still becomes a line.
        if (!m_segments.empty())
            endLine();
        return m_lines;
    }

private:
    // Past the end this gives 0, so a command cut off by the end of the data is decoded with zero
    // arguments instead of reading out of range.
    unsigned char byte(qsizetype i) const {
        return i < m_bytes.size() ? static_cast<unsigned char>(m_bytes[i]) : 0;
    }

    void escape() {
        const unsigned char command = byte(m_at++);
        switch (command) {
        case '@':
            m_style = {};
            m_lines.push_back("<init>");
            break;
        case '$':
            // Low byte first: 2c 01 is 300 dots, which endLine() turns into column 25.
            m_position = byte(m_at) | (byte(m_at + 1) << 8);
            m_positioned = true;
            m_at += 2;
            break;
        case 'a':
            // The mask lets the digits '0' to '2' count like the values 0 to 2; a 3 is held at 2.
            m_style.align = static_cast<EscPosAlign>(std::min<int>(byte(m_at++) & 3, 2));
            break;
        case 'E':
            m_style.bold = byte(m_at++) & 1;
            break;
        case 'M':
            m_style.font = (byte(m_at++) & 1) ? EscPosFont::b : EscPosFont::a;
            break;
        case 'd':
            m_lines.push_back("<feed " + std::to_string(byte(m_at++)) + ">");
            break;
        case 'p': {
            const std::string pulse = hex(byte(m_at)) + " " + hex(byte(m_at + 1)) + " " + hex(byte(m_at + 2));
            m_at += 3;
            m_lines.push_back(pulse == "00 19 fa" ? "<pulse>" : "<pulse " + pulse + ">");
            break;
        }
        // A picture's count begins with its line spacing, and ESC 2 closes it with one placeholder
        // for all its stripes.
        case '3':
            ++m_at;
            m_image = Image{};
            break;
        case '*':
            stripe();
            break;
        case '2':
            if (m_image.stripes > 0)
                m_lines.push_back("<image " + std::to_string(m_image.width) + " wide, " +
                                  std::to_string(m_image.stripes) + " stripes" +
                                  (describe(m_style).empty() ? "" : ", " + describe(m_style)) + ">");
            m_image = Image{};
            break;
        default:
            textUnknown(0x1b, command);
        }
    }

    void groupSeparator() {
        const unsigned char command = byte(m_at++);
        if (command == 'B') {
            m_style.reverse = byte(m_at++) & 1;
        } else if (command == '!') {
            // Width is in the high half and height in the low, each less one: 0x11 is double both
            // ways.
            const unsigned char n = byte(m_at++);
            m_style.width = (n >> 4) + 1;
            m_style.height = (n & 15) + 1;
        } else if (command == 'V') {
            const unsigned char mode = byte(m_at++);
            // The cut's own feeds belong to it.
            for (int i = 0; i < 5 && !m_lines.empty() && m_lines.back().empty() && m_bareFeeds > 0; ++i) {
                // Only blank lines at the end of the output are taken back, five at most; a sixth
                // stays visible before the cut.
                m_lines.pop_back();
                --m_bareFeeds;
            }
            m_lines.push_back(mode == 0x30 ? "<cut>" : "<cut " + hex(mode) + ">");
        } else {
            textUnknown(0x1d, command);
        }
    }

    void stripe() {
        const unsigned char mode = byte(m_at++);
        const int width = byte(m_at) | (byte(m_at + 1) << 8);
        // Mode 33 carries three bytes a column, so a width of 600 skips 2 + 1800 bytes.
        m_at += 2 + (mode == 33 ? width * 3 : width);
        // This line feed belongs to the stripe; left in place, it would be taken for a line's end.
        if (byte(m_at) == 0x0a)
            ++m_at;
        m_image.width = width;
        ++m_image.stripes;
    }

    void textByte(char c) {
        // A position command or a change of style starts a new piece.
        if (m_segments.empty() || m_positioned || !(m_segments.back().style == m_style))
            m_segments.push_back(Segment{m_position, m_style, {}});
        m_positioned = false;
        m_segments.back().text += c;
    }

    // A second byte of 0 is left out of the marker; 1b 74 gives "<1b 74>".
    void textUnknown(unsigned char first, unsigned char second) {
        for (char c : "<" + hex(first) + (second ? " " + hex(second) : "") + ">")
            textByte(c);
    }

    void endLine() {
        if (m_segments.empty()) {
            m_lines.emplace_back();
            ++m_bareFeeds;
            m_position = 0;
            return;
        }
        m_bareFeeds = 0;
        const int lineChars = m_encoder.charsPerLine();
        std::string grid;
        int gridChars = 0; // characters, not UTF-8 bytes
        std::vector<std::string> styles;
        bool anyStyle = false;
        for (const Segment& segment : m_segments) {
            int column = segment.dots / 12;
            // A double-width character counts as two columns for the alignment: 10 of them on a
            // line of 48 start at (48 - 20) / 2 = 14.
            const int textChars = static_cast<int>(segment.text.size()) * segment.style.width;
            // Alignment moves only a line that is a single run at position 0; other runs stand
            // where their positions put them.
            if (m_segments.size() == 1 && segment.dots == 0) {
                if (segment.style.align == EscPosAlign::center)
                    column = std::max(0, (lineChars - textChars) / 2);
                else if (segment.style.align == EscPosAlign::right)
                    column = std::max(0, lineChars - textChars);
            }
            const std::string text = QString::fromLatin1(segment.text).toStdString();
            // Pads forwards only: a run whose column is already filled follows directly, and
            // nothing is overwritten.
            if (gridChars < column) {
                grid.append(static_cast<size_t>(column - gridChars), ' ');
                gridChars = column;
            }
            grid += text;
            gridChars += static_cast<int>(segment.text.size());
            styles.push_back(describe(segment.style));
            anyStyle = anyStyle || !styles.back().empty();
        }
        if (anyStyle) {
            // A style shared by the whole line is named once; otherwise each run gets its own, as
            // in "{bold | plain}".
            const bool same =
                std::all_of(styles.begin(), styles.end(), [&](const auto& s) { return s == styles[0]; });
            std::string joined;
            for (size_t i = 0; i < (same ? 1 : styles.size()); ++i)
                joined += (i ? " | " : "") + (styles[i].empty() ? std::string("plain") : styles[i]);
            grid += "  {" + joined + "}";
        }
        m_lines.push_back(grid);
        // The style is not reset here: it holds for the following lines until a command changes
        // it.
        m_segments.clear();
        m_position = 0;
    }

    struct Image {
        int width = 0;
        int stripes = 0;
    };

    EscPosEncoder m_encoder;
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    EscPosStyle m_style{};
    int m_position = 0;
    bool m_positioned = false;
    int m_bareFeeds = 0;
    Image m_image;
    std::vector<Segment> m_segments;
    std::vector<std::string> m_lines;
};

} // namespace

std::vector<std::string> EscPosDecoder::lines(const QByteArray& bytes) const {
    return Decoder(m_paper, bytes).run();
}

std::string EscPosDecoder::text(const QByteArray& bytes) const {
    std::string out;
    for (const auto& line : lines(bytes))
        out += line + "\n";
    return out;
}
