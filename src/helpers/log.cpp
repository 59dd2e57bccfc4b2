#include "helpers/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Log {
namespace {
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

int addSink(Sink sink) {
    std::lock_guard lock(g_mutex);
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
