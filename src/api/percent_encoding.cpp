/*
 * Escapes bytes for forms and query strings, and joins escaped pairs into a form body. The work is
 * done byte by byte, so a character of several UTF-8 bytes gives several escapes: "é" becomes
 * "%C3%A9".
 */
#include "api/percent_encoding.h"

namespace PercentEncoding {

namespace {
bool isAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string encode(std::string_view text, std::string_view keptMarks) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would index
        // outside the hex table without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (isAlnum(c) || keptMarks.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

} // namespace PercentEncoding
