/*
 * Words the notice about prints and sends that are still under way at exit. now() takes a snapshot
 * of the shared in-flight records and limits() reads the time limits; waits() and closingAgain()
 * turn those values into lines. These two depend only on their arguments, so giving both the same
 * snapshot keeps their lists in agreement.
 */
#include "state/widgets/finishing_notice_state.h"

#include "api/http_client.h"
#include "controller/posts_in_flight.h"
#include "printing/ticket_transport.h"

#include <algorithm>
#include <cstdio>

namespace {

using Step = PrintsInFlight::Step;

// "10 s", "1.5 s".
std::string seconds(int ms) {
    // Whole seconds lose the decimal, so 10000 gives "10 s" and 1500 gives "1.5 s". Other values
    // are rounded to one decimal: 1040 reads "1.0 s".
    char text[32];
    if (ms % 1000 == 0)
        std::snprintf(text, sizeof text, "%d s", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

// True when at least one held print is at one of the given steps; with no prints held it is false.
bool holds(const FinishingNoticeState::Held& held, std::initializer_list<Step> steps) {
    return std::any_of(held.prints.begin(), held.prints.end(),
                       [&](Step step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); });
}

} // namespace

FinishingNoticeState::Held FinishingNoticeState::now() {
    return Held{PrintsInFlight::shared().steps(), PostsInFlight::shared().anyHoldingExit()};
}

FinishingNoticeState::Limits FinishingNoticeState::limits() {
    return Limits{static_cast<int>(TicketTransport::connectTimeout().count()),
                  HttpClient::inactivityTimeoutMs()};
}

std::vector<std::string> FinishingNoticeState::waits(const Held& held, const Limits& limits) {
    // A printer's limit is one of silence: it applies to the connect, to
    // each part of the ticket written and to the acknowledgement, so a
    // printer that keeps taking bytes has no total to state.
    const std::string printer =
        " (each printer is given up after " + seconds(limits.printerMs) + " without progress).";
    const std::string silence = seconds(limits.requestMs);
    std::vector<std::string> lines;
    std::vector<Step> told;
    for (const Step step : held.prints) {
        // Each kind of step is told once, in the order first met: receipt, kitchenTickets, receipt
        // gives two lines, the receipt's first.
        if (std::find(told.begin(), told.end(), step) != told.end())
            continue;
        told.push_back(step);
        // There is no default case, so a step added to the enum gives no line until it gets a case
        // here.
        switch (step) {
        case Step::storingSale:
            lines.push_back("Storing the sale.");
            break;
        case Step::kitchenTickets:
            lines.push_back("Printing the kitchen tickets" + printer);
            break;
        case Step::receipt:
            lines.push_back("Printing the receipt" + printer);
            break;
        // This step waits for an answer from the back office, not for a printer, so it states the
        // request limit.
        case Step::registerClose:
            lines.push_back("The register report waits for the back office to answer the register's close "
                            "(given up after " +
                            silence + " without an answer).");
            break;
        case Step::registerReport:
            lines.push_back("Printing the register report" + printer);
            break;
        }
    }
    if (held.post)
        lines.push_back("Waiting for the back office's answer to the sale sent (given up after " + silence +
                        " without an answer).");
    return lines;
}

std::vector<std::string> FinishingNoticeState::closingAgain(const Held& held) {
    // The heading is always present; the lines after it are clauses of one sentence, each ending
    // in a semicolon.
    std::vector<std::string> lines{"Close again to end now:"};
    if (holds(held, {Step::storingSale}))
        lines.push_back(
            "a sale not yet stored is not kept: if it is missing from \"Last 10 Sales\" at the next "
            "start, ring it up again;");
    // Either step, or both together, adds this line once.
    if (holds(held, {Step::kitchenTickets, Step::receipt}))
        lines.push_back(
            "a receipt cut off is reprinted from \"Last 10 Sales\", and the sale, stored but not yet "
            "sent, goes with \"Sync All Orders\";");
    if (held.post)
        lines.push_back(
            "a sale whose send has not left goes with \"Sync All Orders\"; one already sent is listed "
            "as \"answer unknown\": check it on the back office first;");
    if (holds(held, {Step::registerClose}))
        lines.push_back("the register report is not printed, and whether the register was closed is seen on "
                        "the back office;");
    if (holds(held, {Step::registerReport}))
        lines.push_back("the register report may come out cut off;");
    // The last line ends the sentence.
    if (lines.size() > 1) {
        // Replaces the closing semicolon, so a list with only the register report ends "cut off."
        // A line added above must also end in a single-byte mark, since one char is overwritten.
        // With the heading alone the size is 1 and its colon stays.
        std::string& last = lines.back();
        last.back() = '.';
    }
    return lines;
}
