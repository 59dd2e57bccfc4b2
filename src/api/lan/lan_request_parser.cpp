/*
 * Turns the bytes of one HTTP request into method, target, headers and body, however they are
 * split between calls. Head bytes gather in a pending buffer until the blank line arrives; then
 * the head is parsed in one go, and what follows it feeds the body up to the declared length. A
 * failure at any point is final: the stage stays failed and later bytes change nothing.
 */
#include "api/lan/lan_request_parser.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

} // namespace

LanRequestParser::Stage LanRequestParser::fail(int status) {
    m_failureStatus = status;
    // The head view that parseHead works on points into this buffer, so nothing may read that view
    // once fail has been called.
    m_pending.clear();
    return m_stage = Stage::failed;
}

LanRequestParser::Stage LanRequestParser::feed(std::string_view bytes) {
    if (m_stage == Stage::head) {
        // Only the unsearched tail plus the new bytes are looked at again.
        const size_t searchFrom = m_pending.size() >= 3 ? m_pending.size() - 3 : 0;
        m_pending.append(bytes);
        if (!m_requestLineRead && m_pending.find('\n', searchFrom) != std::string::npos)
            m_requestLineRead = true;
        // The blank line may be split between reads: with "\r\n\r" held and "\n" arriving, the
        // search must start three bytes back to find it.
        const size_t end = m_pending.find("\r\n\r\n", searchFrom);
        if (end == std::string::npos) {
            if (m_pending.size() > headLimit)
                return fail(431);
            return m_stage;
        }
        // One large read can bring an overlong head together with its end, so the size is checked
        // here too; the four bytes of the blank line count.
        if (end + 4 > headLimit)
            return fail(431);
        // Copied out because the buffer is cleared before these bytes are fed on as body.
        const std::string rest = m_pending.substr(end + 4);
        if (parseHead(std::string_view(m_pending).substr(0, end)) == Stage::failed)
            return m_stage;
        m_pending.clear();
        m_stage = m_contentLength == 0 ? Stage::complete : Stage::body;
        if (m_stage == Stage::body)
            return feed(rest);
        return m_stage;
    }
    if (m_stage == Stage::body) {
        // With a length of 10 and 7 bytes held, 3 are wanted; if 5 arrive, the last 2 are dropped.
        const size_t wanted = static_cast<size_t>(m_contentLength) - m_body.size();
        m_body.append(bytes.substr(0, wanted));
        if (m_body.size() == static_cast<size_t>(m_contentLength))
            m_stage = Stage::complete;
    }
    return m_stage;
}

LanRequestParser::Stage LanRequestParser::parseHead(std::string_view head) {
    const size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t lastSpace = requestLine.rfind(' ');
    // Fewer than two spaces, as in "GET /", leaves no room for a version.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return fail(400);
    m_method = std::string(requestLine.substr(0, firstSpace));
    m_target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!isToken(m_method) || m_target.empty() || m_target.find(' ') != std::string::npos ||
        (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return fail(400);

    size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t next = head.find("\r\n", at);
        if (next == std::string_view::npos)
            next = head.size();
        const std::string_view line = head.substr(at, next - at);
        at = next + 2;
        const size_t colon = line.find(':');
        // An empty name, a space before the colon or a continuation line starting with a space all
        // fail the token test.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400);
        const std::string name = lower(line.substr(0, colon));
        const std::string value(trimmed(line.substr(colon + 1)));
        // For a repeated header the first value is kept.
        auto [it, added] = m_headers.emplace(name, value);
        // Two differing lengths could let a request smuggle a second one.
        if (!added && name == "content-length" && it->second != value)
            return fail(400);
    }
    if (m_headers.count("transfer-encoding"))
        return fail(501);
    if (auto length = header("content-length")) {
        // Eighteen digits always fit a long long, so stoll cannot overflow.
        if (length->empty() || length->size() > 18 ||
            !std::all_of(length->begin(), length->end(), [](unsigned char c) { return std::isdigit(c); }))
            return fail(400);
        m_contentLength = std::stoll(*length);
    }
    // Set before the size check so that a 413 still leaves method, target and headers usable; the
    // worker can then answer 404 or 403 first.
    m_headRead = true;
    if (m_contentLength > static_cast<long long>(bodyLimit))
        return fail(413);
    return m_stage;
}

std::optional<std::string> LanRequestParser::header(std::string_view name) const {
    auto it = m_headers.find(lower(name));
    if (it == m_headers.end())
        return std::nullopt;
    return it->second;
}
