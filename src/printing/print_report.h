#pragma once

#include <string>
#include <vector>

// A ticket that did not come out.
struct PrintFailure {
    std::string ticket;  // "Kitchen ticket" or "Receipt"
    std::string printer; // SavedPrinter::label(): a network printer's address and port
    std::string reason;

    bool operator==(const PrintFailure&) const = default;
};

// What one sale's printing came to: every ticket that failed, in order.
struct PrintReport {
    std::vector<PrintFailure> failures;

    bool allPrinted() const { return failures.empty(); }
    // One text naming every failed ticket and printer, for the message bar,
    // after the sale's invoice number when there is one; empty when
    // everything printed.
    std::string summary(const std::string& invoiceNo = {}) const {
        std::string text;
        for (const PrintFailure& failure : failures) {
            if (!text.empty())
                text += "; ";
            text += failure.ticket + " not printed on " + failure.printer + ": " + failure.reason;
        }
        if (!text.empty() && !invoiceNo.empty())
            text = "Invoice " + invoiceNo + ": " + text;
        return text;
    }
};
