/*
 * Wraps a print answer code, tells success from the rest and gives the message for it.
 */
#pragma once

#include <string>

// The network printer client's answer codes and their texts.
class PosPrintResult {
public:
    static constexpr int success = 1;
    // NetworkPrinter gives this for an invalid port or a refused connection too, so the code alone
    // does not prove that time ran out.
    static constexpr int timeout = 2;
    static constexpr int printerNotSelected = 3;
    static constexpr int ticketEmpty = 4;
    static constexpr int printInProgress = 5;
    static constexpr int scanInProgress = 6;

    // Any number is accepted: 9, say, is no success and reads "Unknown error". Being explicit, it
    // keeps a plain int from turning into a result unnoticed.
    constexpr explicit PosPrintResult(int value) : m_value(value) {}

    int value() const { return m_value; }
    bool isSuccess() const { return m_value == success; }
    std::string msg() const {
        switch (m_value) {
        case success:
            return "Success";
        case timeout:
            return "Error. Printer connection timeout";
        case printerNotSelected:
            return "Error. Printer not selected";
        case ticketEmpty:
            return "Error. Ticket is empty";
        case printInProgress:
            return "Error. Another print in progress";
        case scanInProgress:
            return "Error. Printer scanning in progress";
        default:
            return "Unknown error";
        }
    }
    bool operator==(const PosPrintResult&) const = default;

private:
    int m_value;
};
