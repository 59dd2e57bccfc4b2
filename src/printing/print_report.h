#pragma once

#include <string>
#include <vector>

// A ticket that did not come out.
struct PrintFailure {
    std::string ticket;  // "Kitchen ticket" or "Receipt"
    std::string printer; // the printer's name, or its address when it has none
    std::string reason;

    bool operator==(const PrintFailure&) const = default;
};

// What one sale's printing came to: every ticket that failed, in order.
struct PrintReport {
    std::vector<PrintFailure> failures;

    bool allPrinted() const { return failures.empty(); }
    // One text naming every failed ticket and printer, for the message bar;
    // empty when everything printed.
    std::string summary() const {
        std::string text;
        for (const PrintFailure& failure : failures) {
            if (!text.empty())
                text += "; ";
            text += failure.ticket + " not printed on " + failure.printer + ": " + failure.reason;
        }
        return text;
    }
};
