/*
 * Sends each message to standard output and then to every registered sink. One mutex covers the
 * output, the sink list and the console switch, so lines from different threads don't mix. Sinks
 * run while it is held.
 */
#include "helpers/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Log {
namespace {
// Not recursive: a sink that calls back into Log, even to remove itself, would lock it a second
// time on the same thread.
std::mutex g_mutex;
std::map<int, Sink> g_sinks;
int g_nextId = 1;
bool g_console = true;
} // namespace

void line(std::string_view text) {
    std::lock_guard lock(g_mutex);
    if (g_console) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    const std::string copy(text);
    for (auto& [id, sink] : g_sinks)
        sink(copy);
}

void lines(const std::vector<std::string>& texts) {
    std::lock_guard lock(g_mutex);
    for (const std::string& text : texts) {
        if (g_console) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
        }
        for (auto& [id, sink] : g_sinks)
            sink(text);
    }
    if (g_console)
        std::fflush(stdout);
}

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    // Reads as 0 past the end, so a multi-byte sequence cut off by the end of the text matches no
    // pattern below.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = byte(i);
        if (c < 0x20 || c == 0x7f) {
            // The mask keeps the top three bits, so second bytes 0x80 to 0x9f match: C2 85 becomes
            // one "?", while C2 A9 stays.
            shown += '?';
        } else if (c == 0xc2 && (byte(i + 1) & 0xe0) == 0x80) {
            shown += '?'; // U+0080 to U+009F, the C1 controls
            i += 1;
        } else if (c == 0xe2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xa8 || byte(i + 2) == 0xa9)) {
            shown += '?'; // the line and paragraph separators
            i += 2;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

int addSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    // Ids only grow and are not reused, so a late removeSink cannot hit a newer sink.
    const int id = g_nextId++;
    g_sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(g_mutex);
    g_sinks.erase(id);
}

void setConsoleEnabled(bool enabled) {
    std::lock_guard lock(g_mutex);
    g_console = enabled;
}

bool consoleEnabled() {
    std::lock_guard lock(g_mutex);
    return g_console;
}

} // namespace Log
