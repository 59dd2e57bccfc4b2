#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Reads one HTTP/1.1 request as its bytes arrive, with limits: the head may
// not pass headLimit and a body may not pass bodyLimit. A body's size is
// judged from its Content-Length before any of it is kept, so an oversized
// request is refused without being read. Only Content-Length bodies are
// taken; a chunked one is refused (our senders never chunk).
class LanRequestParser {
public:
    enum class Stage { head, body, complete, failed };

    static constexpr size_t headLimit = 16 * 1024;
    static constexpr size_t bodyLimit = 64 * 1024;

    // Takes more bytes; returns the stage reached. Bytes after a complete
    // request are ignored.
    Stage feed(std::string_view bytes);

    Stage stage() const { return m_stage; }
    // The status to answer a failed request with (400, 413, 431, 501).
    int failureStatus() const { return m_failureStatus; }

    // Whether a whole request line (or anything that ended one) has come:
    // a connection that has not even sent that is held only briefly.
    bool requestLineRead() const { return m_requestLineRead || m_stage != Stage::head; }
    // Whether the request line and headers were read, also when the request
    // then failed on its declared size (413).
    bool headRead() const { return m_headRead; }
    // Valid once the head is read.
    const std::string& method() const { return m_method; }
    const std::string& target() const { return m_target; }
    // A header's value by its name in any case; none when absent.
    std::optional<std::string> header(std::string_view name) const;
    long long contentLength() const { return m_contentLength; }
    // Valid once complete.
    const std::string& body() const { return m_body; }

private:
    Stage fail(int status);
    Stage parseHead(std::string_view head);

    Stage m_stage = Stage::head;
    int m_failureStatus = 0;
    std::string m_pending;
    std::string m_method;
    std::string m_target;
    std::map<std::string, std::string> m_headers; // names in lower case
    long long m_contentLength = 0;
    std::string m_body;
    bool m_headRead = false;
    bool m_requestLineRead = false;
};
