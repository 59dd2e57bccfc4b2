#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

// The network printers that could not be connected to during one print run,
// with the client's result text: later tickets of the run for the same
// address and port fail at once instead of waiting out another connect.
class UnreachablePrinters {
public:
    std::optional<std::string> failure(const std::string& host, long long port) const;
    void remember(const std::string& host, long long port, std::string failure);

private:
    std::map<std::pair<std::string, long long>, std::string> m_failures;
};
