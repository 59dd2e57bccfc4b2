#include "state/home_widget/scan_burst.h"

#include <gtest/gtest.h>

#include <string>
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

DateTime at(int ms) {
    return DateTime::fromMicrosSinceEpoch(1'000'000'000 + ms * 1000LL, true);
}

// A scanner with Return: four keys or more, none more than 60 ms after the
// one before, and Return as soon; with none, six keys or more, or four or
// more none more than 30 ms apart. A person's run is three keys at most
// (two rolled pairs in a row), however fast.
TEST_P(ScanBurstRuns, TellAScannerFromAPerson) {
    const KeyRun run = GetParam();
    ScanBurst burst;
    for (const int ms : run.keyTimesMs)
        burst.key("7", at(ms));
    EXPECT_EQ(burst.endsBurst(at(run.enterMs)), run.burst);
    EXPECT_EQ(burst.text(), run.text);
}

// With no Return a short code must come at a fast scanner's pace: a slow
// one's four or five keys may be a person's quick keys and a held Shift.
TEST(ScanBurst, WithNoReturnAShortRunIsABurstOnlyAtAFastPace) {
    const auto run = [](std::vector<int> timesMs) {
        ScanBurst burst;
        for (const int ms : timesMs)
            burst.key("7", at(ms));
        return burst.isBurst();
    };
    EXPECT_TRUE(run({0, 30, 60, 90}));
    EXPECT_FALSE(run({0, 31, 62, 93}));
    EXPECT_FALSE(run({0, 50, 100, 150, 200}));
    EXPECT_TRUE(run({0, 50, 100, 150, 200, 250}));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScanBurstRuns,
    ::testing::Values(KeyRun{"Scanner", {0, 3, 6, 9}, 12, true, "7777"},
                      KeyRun{"GapsOfThirty", {0, 30, 60, 90}, 120, true, "7777"},
                      KeyRun{"ThreeKeys", {0, 3, 6}, 9, false, "777"},
                      KeyRun{"AShortCodeWithAGapOfThirtyOne", {0, 3, 34, 37}, 40, true, "7777"},
                      KeyRun{"LateEnter", {0, 3, 6, 9}, 80, false, "7777"},
                      KeyRun{"SlowScannerSixKeys", {0, 50, 90, 150, 200, 245}, 295, true, "777777"},
                      KeyRun{"SlowScannerFiveKeys", {0, 50, 100, 150, 200}, 250, true, "77777"},
                      KeyRun{"AGapOfSixtyOne", {0, 50, 100, 161, 211, 261}, 311, false, "777"},
                      KeyRun{"FastTypist", {0, 80, 160, 240, 320}, 400, false, "7"},
                      KeyRun{"RolledPairs", {0, 80, 90, 100, 180, 260}, 340, false, "7"},
                      KeyRun{"ScanAfterAPersonsKey", {0, 200, 203, 206, 209}, 212, true, "7777"}),
    [](const ::testing::TestParamInfo<KeyRun>& info) { return std::string(info.param.name); });

// A scanner's Shift for a capital keeps its code's pace; a held Shift's
// repeats do not hold a person's slow capitals together.
TEST(ScanBurst, AShiftIsPartOfTheRunsPaceButNotItsRepeats) {
    ScanBurst scanner; // 40 ms a press, Shift before each letter
    int ms = 0;
    for (const char* key : {"P", "O", "T", "-", "L", "O"}) {
        if (std::string(key) != "-") {
            scanner.modifier(at(ms));
            ms += 40;
        }
        scanner.key(key, at(ms));
        ms += 40;
    }
    EXPECT_TRUE(scanner.endsBurst(at(ms)));
    EXPECT_EQ(scanner.text(), "POT-LO");

    ScanBurst person; // Shift held down, a letter every 150 ms
    ms = 0;
    person.modifier(at(ms));
    for (const char* key : {"M", "I", "L", "K", "B", "X"}) {
        for (int repeat = 0; repeat < 3; ++repeat)
            person.modifier(at(ms += 40), true);
        person.key(key, at(ms += 30));
    }
    EXPECT_FALSE(person.isBurst());
    EXPECT_EQ(person.text(), "X");
}

// Repeats flagged among other keys are a scanner's ("000" in a code); a
// held key's repeats alone are a person's.
TEST(ScanBurst, RepeatsAmongOtherKeysAreAScannersAndAHeldKeyIsAPersons) {
    ScanBurst code;
    int ms = 0;
    const std::string digits = "4800001";
    for (size_t i = 0; i < digits.size(); ++i) {
        const bool repeat = i > 0 && digits[i] == digits[i - 1];
        code.key(std::string(1, digits[i]), at(ms += 4), repeat);
    }
    EXPECT_TRUE(code.isBurst());
    EXPECT_EQ(code.text(), "4800001");

    ScanBurst held;
    ms = 0;
    held.key("0", at(ms));
    for (int i = 0; i < 8; ++i)
        held.key("0", at(ms += 33), true);
    EXPECT_FALSE(held.isBurst());
    EXPECT_FALSE(held.endsBurst(at(ms + 10)));
}

} // namespace
