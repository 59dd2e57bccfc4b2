/*
 * Keeps one failure text per pair of host and port, so two ports on the same host count as
 * separate printers.
 */
#include "printing/unreachable_printers.h"

std::optional<std::string> UnreachablePrinters::failure(const std::string& host, long long port) const {
    const auto found = m_failures.find({host, port});
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

void UnreachablePrinters::remember(const std::string& host, long long port, std::string failure) {
    // emplace leaves an existing entry untouched, so the first failure stays.
    m_failures.emplace(std::make_pair(host, port), std::move(failure));
}
