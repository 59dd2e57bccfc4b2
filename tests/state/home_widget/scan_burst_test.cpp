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

// A scanner with Return: four keys or more, none more than 75 ms after the
// one before, and Return as soon; with none, six keys or more at a scanner's
// usual pace (half the gaps or more within 60 ms), or four or more none more
// than 45 ms apart. A person's run is three keys at most (two rolled pairs in
// a row), however fast.
TEST_P(ScanBurstRuns, TellAScannerFromAPerson) {
    const KeyRun run = GetParam();
    ScanBurst burst;
    for (const int ms : run.keyTimesMs)
        burst.key("7", at(ms));
    EXPECT_EQ(burst.endsBurst(at(run.enterMs)), run.burst);
    EXPECT_EQ(burst.text(), run.text);
}

// With no Return a short code must come at a fast scanner's pace: a slow
// one's four or five keys may be a person's quick keys and a held Shift. A
// long one must come at a scanner's usual pace, its widest gaps aside.
TEST(ScanBurst, WithNoReturnARunIsABurstOnlyAtAScannersPace) {
    struct Case {
        std::vector<int> timesMs;
        bool burst;
    };
    const Case cases[] = {
        {{0, 45, 90, 135}, true},                 // short, every gap at the bound
        {{0, 45, 91, 136}, false},                // one a millisecond over it
        {{0, 40, 80, 120, 160}, true},            // 30 ms a key at its most uneven
        {{0, 50, 100, 150, 200}, false},          // five keys at a slow scanner's pace
        {{0, 50, 100, 150, 200, 250}, true},      // six
        {{0, 60, 130, 190, 260, 320}, true},      // 60 ms usual, 70 ms the widest
        {{0, 60, 130, 191, 261, 321}, false},     // one of them 61 ms: 70 ms usual
        {{0, 3, 73, 76, 146, 149, 219}, true},    // half the gaps at 70 ms
        {{0, 70, 140, 143, 213, 283, 286}, false} // more than half
    };
    for (const Case& c : cases) {
        ScanBurst burst;
        for (const int ms : c.timesMs)
            burst.key("7", at(ms));
        EXPECT_EQ(burst.isBurst(), c.burst) << ::testing::PrintToString(c.timesMs);
        EXPECT_EQ(burst.keys(), static_cast<int>(c.timesMs.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScanBurstRuns,
    ::testing::Values(KeyRun{"Scanner", {0, 3, 6, 9}, 12, true, "7777"},
                      KeyRun{"GapsOfSeventyFive", {0, 75, 150, 225}, 300, true, "7777"},
                      KeyRun{"ReturnSeventySixLate", {0, 75, 150, 225}, 301, false, "7777"},
                      KeyRun{"ThreeKeys", {0, 3, 6}, 9, false, "777"},
                      KeyRun{"AShortCodeWithAGapOfFortySix", {0, 3, 49, 52}, 55, true, "7777"},
                      KeyRun{"LateEnter", {0, 3, 6, 9}, 85, false, "7777"},
                      KeyRun{"UnevenScannerSixKeys", {0, 50, 120, 160, 230, 275}, 345, true, "777777"},
                      KeyRun{"SlowScannerFiveKeys", {0, 50, 100, 150, 200}, 250, true, "77777"},
                      KeyRun{"AGapOfSeventySix", {0, 50, 100, 176, 226, 276}, 326, false, "777"},
                      KeyRun{"Person", {0, 80, 160, 240, 320}, 395, false, "7"},
                      KeyRun{"RolledPairs", {0, 80, 90, 100, 180, 260}, 335, false, "7"},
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
