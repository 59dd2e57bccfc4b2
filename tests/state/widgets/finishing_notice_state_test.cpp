#include "state/widgets/finishing_notice_state.h"

#include "pos_test.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <gtest/gtest.h>

namespace {

using Step = PrintsInFlight::Step;
using Held = FinishingNoticeState::Held;
using Lines = std::vector<std::string>;

class FinishingNoticeStateTest : public PosTest {};

// Each thing a close waits for is named with the limit it is given up at,
// and what closing again leaves is said for it.
TEST_F(FinishingNoticeStateTest, NamesEachWaitAndWhatClosingAgainLeaves) {
    const FinishingNoticeState::Limits limits{1500, 60000};
    const std::string again = "Close again to end now:";
    struct Case {
        const char* name;
        Held held;
        Lines waits;
        Lines closingAgain;
    };
    const Case cases[] = {
        {"storing the sale",
         {{Step::storingSale}, false},
         {"Storing the sale."},
         {again, "a sale not yet stored is not kept: if it is missing from \"Last 10 Sales\" at the next "
                 "start, ring it up again."}},
        {"the kitchen tickets",
         {{Step::kitchenTickets}, false},
         {"Printing the kitchen tickets (each printer is given up after 1.5 s without progress)."},
         {again,
          "a receipt cut off is reprinted from \"Last 10 Sales\", and the sale, stored but not yet sent, "
          "goes with \"Sync All Orders\"."}},
        {"the receipt",
         {{Step::receipt}, false},
         {"Printing the receipt (each printer is given up after 1.5 s without progress)."},
         {again,
          "a receipt cut off is reprinted from \"Last 10 Sales\", and the sale, stored but not yet sent, "
          "goes with \"Sync All Orders\"."}},
        {"the back office's answer",
         {{}, true},
         {"Waiting for the back office's answer to the sale sent (given up after 60 s without an answer)."},
         {again,
          "a sale whose send has not left goes with \"Sync All Orders\"; one already sent is listed as "
          "\"answer unknown\": check it on the back office first."}},
        {"the register's close",
         {{Step::registerClose}, false},
         {"The register report waits for the back office to answer the register's close (given up after "
          "60 s without an answer)."},
         {again, "the register report is not printed, and whether the register was closed is seen on the "
                 "back office."}},
        {"the register report",
         {{Step::registerReport}, false},
         {"Printing the register report (each printer is given up after 1.5 s without progress)."},
         {again, "the register report may come out cut off."}},
        // Two sales' tickets and a post at once: each wait named once, in
        // the order it began, the post last; the sentence ends once.
        {"several at once",
         {{Step::receipt, Step::registerReport, Step::receipt}, true},
         {"Printing the receipt (each printer is given up after 1.5 s without progress).",
          "Printing the register report (each printer is given up after 1.5 s without progress).",
          "Waiting for the back office's answer to the sale sent (given up after 60 s without an answer)."},
         {again,
          "a receipt cut off is reprinted from \"Last 10 Sales\", and the sale, stored but not yet sent, "
          "goes "
          "with \"Sync All Orders\";",
          "a sale whose send has not left goes with \"Sync All Orders\"; one already sent is listed as "
          "\"answer unknown\": check it on the back office first;",
          "the register report may come out cut off."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FinishingNoticeState::waits(c.held, limits), c.waits);
        EXPECT_EQ(FinishingNoticeState::closingAgain(c.held), c.closingAgain);
    }
}

// A printer's limit is one of silence (the connect, each part of the ticket
// written, the acknowledgement): a printer that keeps taking bytes slowly
// goes on past it, so no line gives a printer a total, and storing the sale,
// which has no limit of its own, is given none.
TEST_F(FinishingNoticeStateTest, StatesNoTotalThatTheCodeDoesNotKeep) {
    const Held all{
        {Step::storingSale, Step::kitchenTickets, Step::receipt, Step::registerClose, Step::registerReport},
        true};
    for (const std::string& line : FinishingNoticeState::waits(all, {2000, 30000})) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("at most"), std::string::npos);
        EXPECT_EQ(line.find("in all"), std::string::npos);
        const bool printing = line.rfind("Printing", 0) == 0;
        if (printing) {
            EXPECT_NE(line.find("given up after 2 s without progress"), std::string::npos);
        }
        if (line.rfind("Storing", 0) == 0) {
            EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos);
        }
    }
}

// What holds the close is read from the process's prints as they go on,
// and the limits from the till's settings.
TEST_F(FinishingNoticeStateTest, ReadsThePrintsRunningAndTheSettingsLimits) {
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 4);
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 25);
    EXPECT_EQ(FinishingNoticeState::limits().printerMs, 4000);
    EXPECT_EQ(FinishingNoticeState::limits().requestMs, 25000);

    EXPECT_TRUE(FinishingNoticeState::now().prints.empty());
    EXPECT_FALSE(FinishingNoticeState::now().post);
    {
        PrintsInFlight::Running sale(PrintsInFlight::shared(), Step::storingSale);
        std::optional<PrintsInFlight::Running> report(std::in_place, PrintsInFlight::shared(),
                                                      Step::registerClose);
        sale.step(Step::receipt);
        EXPECT_EQ(FinishingNoticeState::now().prints,
                  (std::vector<Step>{Step::receipt, Step::registerClose}));
        report.reset();
        EXPECT_EQ(FinishingNoticeState::now().prints, std::vector<Step>{Step::receipt});
    }
    EXPECT_TRUE(FinishingNoticeState::now().prints.empty());
}

} // namespace
