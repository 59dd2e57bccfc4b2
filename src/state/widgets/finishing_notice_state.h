#pragma once

#include "controller/prints_in_flight.h"

#include <string>
#include <vector>

// What a till being closed waits for, and what closing it again leaves: the
// lines its notice shows under "Finishing the sale…", so the cashier knows
// why it is still open, how long it may stay so and what ending it now
// costs.
class FinishingNoticeState {
public:
    // What holds the close.
    struct Held {
        std::vector<PrintsInFlight::Step> prints; // in the order they began
        bool post = false;                        // a checkout's post waits for its answer
    };
    // The limits the waits are given up at.
    // Storing the sale has none: the store has no limit of its own.
    struct Limits {
        int printerMs = 0; // a printer that makes no progress (connect, each part written, acknowledgement)
        int requestMs = 0; // a back office that says nothing
    };

    // What holds the close in this process now, and its limits.
    static Held now();
    static Limits limits();

    // One line for each thing waited for (a step named once), the post last.
    static std::vector<std::string> waits(const Held& held, const Limits& limits);
    // "Close again to end now", then one line for each thing that leaves.
    static std::vector<std::string> closingAgain(const Held& held);
};
