#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The console: plain lines, as the program's own messages give them. Every
// line goes through here so tests can capture what was written; secrets are
// never handed to it.
namespace Log {

void line(std::string_view text);
// The same for many lines at once, in order, flushed once: a catalogue
// page's two lines per row would otherwise cost a console flush each.
void lines(const std::vector<std::string>& texts);

// Receives every line besides the console; returns an id for removal.
using Sink = std::function<void(const std::string&)>;
int addSink(Sink sink);
void removeSink(int id);

// Text from outside (a request, a notification) as one console line may
// carry it: every control character, line breaks among them, becomes "?", so
// the text cannot end the line and forge another.
std::string printable(std::string_view text);

// Turns the console output off (the sinks still receive every line).
void setConsoleEnabled(bool enabled);
bool consoleEnabled();

} // namespace Log
