/*
 * Builds a query string pair by pair, encoding names and values as they are added, and appends it
 * to a path. Each add returns the object itself so that calls can be chained.
 */
#include "api/query_string.h"

#include "api/percent_encoding.h"

std::string QueryString::encode(std::string_view value) {
    return PercentEncoding::encode(value, keptMarks);
}

QueryString& QueryString::add(std::string_view name, std::string_view value) {
    if (!m_text.empty())
        m_text += '&';
    m_text += encode(name);
    m_text += '=';
    m_text += encode(value);
    return *this;
}

QueryString& QueryString::add(std::string_view name, long long value) {
    return add(name, std::to_string(value));
}

std::string QueryString::after(std::string_view path) const {
    std::string out(path);
    // Without pairs the path comes back unchanged, with no trailing "?".
    if (!m_text.empty()) {
        out += '?';
        out += m_text;
    }
    return out;
}
