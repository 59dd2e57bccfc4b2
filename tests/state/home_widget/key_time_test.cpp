#include "state/home_widget/key_time.h"

#include "pos_test.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class KeyTimeTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
        KeyTime::ofStamp(1); // the stamps below are all far from it: each test places its first anew
    }
    // Ms between two key times.
    static long long apartMs(DateTime a, DateTime b) {
        return (b.microsSinceEpoch() - a.microsSinceEpoch()) / 1000;
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
};

// Keys handled together after a busy moment keep the gaps they were made
// with; a key without a stamp is timed by the clock.
TEST_F(KeyTimeTest, KeysKeepTheGapsTheyWereMadeWithHoweverLateTheyAreHandled) {
    const DateTime first = KeyTime::ofStamp(500'000);
    m_clock.advanceMicros(200'000); // the till was busy: both keys are handled now
    QKeyEvent second(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
    second.setTimestamp(500'004);
    EXPECT_EQ(apartMs(first, KeyTime::of(second)), 4);
    // Sent again later with its own stamp, it keeps its place.
    m_clock.advanceMicros(50'000);
    EXPECT_EQ(apartMs(first, KeyTime::ofStamp(500'004)), 4);
    EXPECT_EQ(KeyTime::ofStamp(0), m_clock.now());
}

// On a fresh line the first key's place is where it was handled, late or
// not: the keys after it keep their stamps' gaps to it however each is
// handled, so a person's keys are not squeezed into a scanner's pace nor a
// scanner's spread apart. After a pause the line moves back to the clock,
// the pause kept longer than any gap the rule joins.
TEST_F(KeyTimeTest, AFreshLinesKeysAreTimedByTheirStampsFromTheFirstOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> keys; // made, handled (ms)
    };
    const Case cases[] = {
        {"a person's keys, the first handled 30 ms late", {{0, 30}, {90, 90}, {180, 181}}},
        {"a scanner's, the first handled 20 ms late", {{0, 20}, {50, 50}, {120, 121}, {170, 185}}},
        {"each handled late by a different amount", {{0, 12}, {40, 41}, {45, 64}, {115, 116}, {180, 200}}},
    };
    std::uint32_t base = 70'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.advanceMicros(60'000'000); // far from every line before: a fresh one
        base += 100'000;
        const DateTime start = m_clock.now();
        std::vector<DateTime> placed;
        for (const auto& [made, handled] : c.keys) {
            m_clock.set(start.addMicros(handled * 1000LL));
            placed.push_back(KeyTime::ofStamp(base + made));
        }
        for (size_t i = 1; i < placed.size(); ++i)
            EXPECT_EQ(apartMs(placed[i - 1], placed[i]), c.keys[i].first - c.keys[i - 1].first) << i;
        // After a pause a key handled at once moves the line back to the clock.
        const int lastMade = c.keys.back().first;
        m_clock.set(start.addMicros((lastMade + 400) * 1000LL));
        const DateTime afterPause = KeyTime::ofStamp(base + lastMade + 400);
        EXPECT_EQ(afterPause, m_clock.now());
        EXPECT_EQ(apartMs(placed.back(), afterPause), 400 - c.keys.front().second);
        m_clock.set(start.addMicros((lastMade + 403) * 1000LL));
        EXPECT_EQ(apartMs(afterPause, KeyTime::ofStamp(base + lastMade + 403)), 3);
    }
}

// A line placed by a first key handled long late (the till starting) moves
// back only at pauses, and keeps each pause longer than any gap the rule
// joins: a person's keys never come within a scanner's pace on the way.
TEST_F(KeyTimeTest, ALateLineMovesBackWithoutBringingKeysTogether) {
    m_clock.advanceMicros(60'000'000);
    const DateTime start = m_clock.now();
    KeyTime::ofStamp(90'000'000); // handled 600 ms after it was made
    DateTime before = start;
    for (int made = 200; made <= 3000; made += 200) { // a person's keys, handled at once from then on
        m_clock.set(start.addMicros(std::max(0, made - 600) * 1000LL));
        const DateTime placed = KeyTime::ofStamp(90'000'000 + made);
        EXPECT_GE(apartMs(before, placed), KeyTime::keepGapsMs) << made;
        before = placed;
    }
    EXPECT_EQ(before, m_clock.now()); // back on the clock
}

// After a pause the line still fits the clock and is kept: the first key
// handled late keeps its gap to the keys after it, so a person's keys after
// a busy moment are not squeezed into a scanner's pace.
TEST_F(KeyTimeTest, ALineThatFitsTheClockIsKeptAcrossAPause) {
    KeyTime::ofStamp(3'000'000);
    m_clock.advanceMicros(20'000'000 + 300'000); // 20 s later a key, handled 300 ms late
    const DateTime first = KeyTime::ofStamp(3'020'000);
    EXPECT_EQ(apartMs(first, m_clock.now()), 300);
    m_clock.advanceMicros(1'000); // the next keys were queued behind it
    const DateTime second = KeyTime::ofStamp(3'020'080);
    const DateTime third = KeyTime::ofStamp(3'020'160);
    EXPECT_EQ(apartMs(first, second), 80);
    EXPECT_EQ(apartMs(second, third), 80);
}

// The first keys of a fresh line, handled together after a busy moment,
// keep their stamps' differences: a person's keys are not squeezed into a
// scanner's pace.
TEST_F(KeyTimeTest, AFreshLinesKeysHandledTogetherKeepTheirGaps) {
    m_clock.advanceMicros(60'000'000); // far from every line before: a fresh one
    const DateTime first = KeyTime::ofStamp(40'000'000);
    const DateTime second = KeyTime::ofStamp(40'000'120);
    const DateTime third = KeyTime::ofStamp(40'000'240);
    const DateTime fourth = KeyTime::ofStamp(40'000'360);
    EXPECT_EQ(apartMs(first, second), 120);
    EXPECT_EQ(apartMs(second, third), 120);
    EXPECT_EQ(apartMs(third, fourth), 120);
    // The next key, handled at once after a pause, moves the line back to the clock.
    m_clock.advanceMicros(600'000);
    EXPECT_EQ(KeyTime::ofStamp(40'000'960), m_clock.now());
}

// The stamps wrap at 32 bits; the gap across the wrap is still the small one.
TEST_F(KeyTimeTest, AStampThatWrappedFollowsTheOneBefore) {
    const DateTime before = KeyTime::ofStamp(0xFFFF'FFFEu);
    m_clock.advanceMicros(5'000);
    EXPECT_EQ(apartMs(before, KeyTime::ofStamp(3)), 5);
    EXPECT_EQ(apartMs(before, KeyTime::ofStamp(0x1'0000'0003ull)), 5); // only the low 32 bits count
}

// A stamp far from the one before (another keyboard's time, a long pause)
// is placed where the clock stands.
TEST_F(KeyTimeTest, AStampFarFromTheOneBeforeIsPlacedAtTheClock) {
    KeyTime::ofStamp(1'000'000);
    m_clock.advanceMicros(60'000'000);
    const DateTime placed = KeyTime::ofStamp(900'000'000);
    EXPECT_EQ(placed, m_clock.now());
    m_clock.advanceMicros(30'000);
    EXPECT_EQ(apartMs(placed, KeyTime::ofStamp(900'000'025)), 25);
}

// A click's stamp is placed on the keys' line without moving it: a stamp
// from another clock (a test's, a touch screen's) is placed at the clock and
// leaves the keys after it their gaps.
TEST_F(KeyTimeTest, APressIsPlacedOnTheKeysLineWithoutMovingIt) {
    const DateTime first = KeyTime::ofStamp(700'000);
    m_clock.advanceMicros(30'000);
    EXPECT_EQ(apartMs(first, KeyTime::ofPress(700'020)), 20);
    EXPECT_EQ(KeyTime::ofPress(90), m_clock.now());
    EXPECT_EQ(KeyTime::ofPress(0), m_clock.now());
    EXPECT_EQ(apartMs(first, KeyTime::ofStamp(700'040)), 40);
}

} // namespace
