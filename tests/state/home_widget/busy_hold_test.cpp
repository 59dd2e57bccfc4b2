#include "state/home_widget/busy_hold.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t ms(std::int64_t n) {
    return n * 1000;
}

// A wait that fires late by more than busyMs holds what waits settleMs
// after it; busy again and again, the hold ends maxSettleMs after the first
// busy moment; a key came (rebound), the bound counts from the next one,
// and what was held stays held.
TEST(BusyHoldTest, HoldsASettleAfterEachBusyMomentBoundedFromTheFirst) {
    BusyHold hold;
    hold.fired(ms(100), ms(100 + BusyHold::busyMs));
    EXPECT_EQ(hold.until(), 0) << "a wait busyMs late is on time";
    hold.fired(ms(100), ms(101 + BusyHold::busyMs));
    EXPECT_EQ(hold.until(), ms(101 + BusyHold::busyMs + BusyHold::settleMs));
    for (std::int64_t at = 150; at < 1000; at += 40)
        hold.busy(ms(at));
    EXPECT_EQ(hold.until(), ms(101 + BusyHold::busyMs + BusyHold::maxSettleMs));
    hold.rebound();
    EXPECT_EQ(hold.until(), ms(101 + BusyHold::busyMs + BusyHold::maxSettleMs));
    hold.busy(ms(2000));
    EXPECT_EQ(hold.until(), ms(2000 + BusyHold::settleMs));
}

} // namespace
