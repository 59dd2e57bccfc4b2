#include "state/home_widget/scan_burst.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyRun {
    const char* name;
    std::vector<int> keyTimesMs; // one "7" each
    int enterMs;
    bool burst;
    const char* text; // the run Enter ends
};

class ScanBurstRuns : public ::testing::TestWithParam<KeyRun> {};

// A scanner: four keys or more, none more than 30 ms after the one before,
// and Enter as soon. A person, however fast, leaves longer gaps.
TEST_P(ScanBurstRuns, TellAScannerFromAPerson) {
    const KeyRun run = GetParam();
    ScanBurst burst;
    const auto at = [](int ms) { return DateTime::fromMicrosSinceEpoch(1'000'000'000 + ms * 1000LL, true); };
    for (const int ms : run.keyTimesMs)
        burst.key("7", at(ms));
    EXPECT_EQ(burst.endsBurst(at(run.enterMs)), run.burst);
    EXPECT_EQ(burst.text(), run.text);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScanBurstRuns,
    ::testing::Values(KeyRun{"Scanner", {0, 3, 6, 9}, 12, true, "7777"},
                      KeyRun{"GapsOfThirty", {0, 30, 60, 90}, 120, true, "7777"},
                      KeyRun{"ThreeKeys", {0, 3, 6}, 9, false, "777"},
                      KeyRun{"AGapOfThirtyOne", {0, 3, 34, 37}, 40, false, "77"},
                      KeyRun{"LateEnter", {0, 3, 6, 9}, 40, false, "7777"},
                      KeyRun{"FastTypist", {0, 60, 120, 180, 240}, 300, false, "7"},
                      KeyRun{"ScanAfterAPersonsKey", {0, 200, 203, 206, 209}, 212, true, "7777"}),
    [](const ::testing::TestParamInfo<KeyRun>& info) { return std::string(info.param.name); });

} // namespace
