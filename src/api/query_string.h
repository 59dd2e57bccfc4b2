#pragma once

#include <string>
#include <string_view>

// The query of a request to the back office or the address lookup:
// "name=value" pairs joined by "&", in the order they are added. Values are
// encoded as a URI component: letters, digits and - _ . ! ~ * ' ( ) stay,
// every other byte of the UTF-8 text becomes "%XX", so "/", "+", "&", "="
// and blanks (%20) reach the server as typed.
class QueryString {
public:
    static constexpr std::string_view keptMarks = "-_.!~*'()";

    static std::string encode(std::string_view value);

    QueryString& add(std::string_view name, std::string_view value);
    QueryString& add(std::string_view name, const char* value) { return add(name, std::string_view(value)); }
    QueryString& add(std::string_view name, long long value);
    QueryString& add(std::string_view name, int value) { return add(name, static_cast<long long>(value)); }

    bool empty() const { return m_text.empty(); }
    const std::string& text() const { return m_text; }
    // The path followed by "?" and the query (the path alone when empty).
    std::string after(std::string_view path) const;

private:
    std::string m_text;
};
