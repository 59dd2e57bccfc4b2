#include "state/home_widget/key_time.h"

#include "pos_test.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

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

// A key is never placed later than it was handled: a line placed by a key
// handled late moves back to the first key handled at once.
TEST_F(KeyTimeTest, NoKeyIsPlacedLaterThanItWasHandled) {
    KeyTime::ofStamp(7'000'000); // made long before: handled late
    m_clock.advanceMicros(10'000);
    const DateTime second = KeyTime::ofStamp(7'000'050);
    EXPECT_EQ(second, m_clock.now());
    m_clock.advanceMicros(100'000);
    EXPECT_EQ(apartMs(second, KeyTime::ofStamp(7'000'053)), 3);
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
    // The next key handled at once moves the line back to the clock.
    m_clock.advanceMicros(200'000);
    EXPECT_EQ(KeyTime::ofStamp(40'000'560), m_clock.now());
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

} // namespace
