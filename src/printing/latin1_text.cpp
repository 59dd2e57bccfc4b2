#include "printing/latin1_text.h"

namespace Latin1Text {
namespace {

// Decodes one UTF-8 sequence at `i`; a malformed one gives U+FFFD and skips a
// single byte.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= s.size()) { // cut short at the end
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

// Stands for a character that has no Latin-1 form.
constexpr char32_t noForm = 0x110000;

char32_t twin(char32_t cp) {
    switch (cp) {
    case U'\u2019': // right single quotation mark
    case U'\u00B4': // acute accent
        return '\'';
    case U'\u00BB': // right-pointing double angle quotation mark
        return '"';
    case U'\u00A0': // no-break space
        return ' ';
    case U'\u2022': // bullet
        return '.';
    case U'\n':
        return '\n';
    default:
        break;
    }
    if (cp < 0x20 || cp == 0x7F || cp > 0xFF)
        return noForm;
    return cp;
}

char toByte(char32_t cp) {
    const char32_t printed = twin(cp);
    return printed == noForm ? '?' : static_cast<char>(static_cast<unsigned char>(printed));
}

} // namespace

QByteArray encode(std::string_view utf8) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(utf8.size()));
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c < 0x7F) { // the common case, taken without decoding
            out.append(static_cast<char>(c));
            ++i;
            continue;
        }
        out.append(toByte(nextCodePoint(utf8, i)));
    }
    return out;
}

bool fits(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size())
        if (twin(nextCodePoint(utf8, i)) == noForm)
            return false;
    return true;
}

} // namespace Latin1Text
