#include "state/home_widget/key_pace.h"

#include "fake_timers.h"
#include "helpers/timers.h"
#include "pos_test.h"

#include <QSignalSpy>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class KeyPaceTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    // Keys at the given times (ms from now, in order), each adding a "7" to
    // `start`, the text the first key finds.
    void keys(const std::vector<int>& timesMs, std::string start = {}) {
        int now = 0;
        std::string text = std::move(start);
        for (const int at : timesMs) {
            m_timers.advance(at - now);
            now = at;
            text += "7";
            m_pace.key(text, m_clock.now(), "7");
        }
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
    FakeTimers m_timers{m_clock};
    KeyPace m_pace;
};

struct PaceCase {
    const char* name;
    std::vector<int> keyTimesMs;
    const char* start; // the text before the first key
    bool ended;        // the text ends by itself once the keys stop
};

class KeyPaceRuns : public KeyPaceTest, public ::testing::WithParamInterface<PaceCase> {};

// Only a scanner's burst ends the text, also one typed after a person's
// keys (it is a code of its own); a person's text stays open however long
// the pause after it.
TEST_P(KeyPaceRuns, OnlyAWholeBurstEndsTheText) {
    const PaceCase c = GetParam();
    QSignalSpy ended(&m_pace, &KeyPace::burstEnded);
    keys(c.keyTimesMs, c.start);
    EXPECT_FALSE(m_pace.isEnded());
    m_timers.advance(KeyPace::burstEndMs - 1);
    EXPECT_FALSE(m_pace.isEnded());
    m_timers.advance(5000);
    EXPECT_EQ(m_pace.isEnded(), c.ended);
    EXPECT_EQ(ended.size(), c.ended ? 1 : 0);
    EXPECT_EQ(m_pace.burstText().has_value(), c.ended); // the burst's own keys: the code
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KeyPaceRuns,
    ::testing::Values(PaceCase{"Scanner", {0, 3, 6, 9, 12}, "", true},
                      PaceCase{"ShortScannerAtTheGap", {0, 45, 90, 135}, "", true},
                      PaceCase{"UnevenSlowScanner", {0, 50, 120, 160, 230, 275}, "", true},
                      PaceCase{"ThreeKeys", {0, 3, 6}, "", false},
                      PaceCase{"BrokenByALateKey", {0, 3, 6, 82, 85}, "", false},
                      PaceCase{"ABurstAfterALateKey", {0, 3, 6, 82, 85, 88, 91}, "", true},
                      PaceCase{"APersonFast", {0, 80, 160, 240, 320}, "", false},
                      PaceCase{"APersonSlow", {0, 250, 500, 750}, "", false},
                      PaceCase{"BurstAfterAPersonsKeys", {0, 3, 6, 9}, "ab", true}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// The burst's end is timed from when its last key was made: a key handed
// on late shortens the wait by as much, and a key made within the rule's
// gap and handed on as late still joins the run.
TEST_F(KeyPaceTest, ABurstsEndIsTimedFromItsLastKeysStamp) {
    QSignalSpy ended(&m_pace, &KeyPace::burstEnded);
    const DateTime start = m_clock.now();
    const auto made = [&](int ms) { return start.addMicros(ms * 1000LL); };
    std::string text;
    const auto handOn = [&](int madeMs, int handledMs) {
        m_timers.advance(
            static_cast<int>((made(handledMs).microsSinceEpoch() - m_clock.now().microsSinceEpoch()) / 1000));
        m_pace.key(text += "7", made(madeMs), "7");
    };
    for (const int ms : {0, 3, 6, 9})
        handOn(ms, ms);
    handOn(79, 99); // 70 ms after the one before, 20 ms late
    handOn(82, 102);
    m_timers.advance(82 + KeyPace::burstEndMs - 102 - 1);
    EXPECT_EQ(ended.size(), 0);
    EXPECT_FALSE(m_pace.isEnded());
    m_timers.advance(1);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(m_pace.burstText(), "777777");
}

// A burst over a text selected whole (the first key leaves one character)
// keys that text; Enter's look-up holds the end a burst would have made.
TEST_F(KeyPaceTest, ABurstOverASelectedTextEndsItUnlessEnterHoldsIt) {
    m_pace.key("7", m_clock.now()); // the old code selected and replaced
    keys({3, 6, 9}, "7");
    m_timers.advance(KeyPace::burstEndMs);
    EXPECT_TRUE(m_pace.isEnded());

    keys({100, 103, 106, 109});
    m_pace.hold();
    m_timers.advance(1000);
    EXPECT_FALSE(m_pace.isEnded());
    m_pace.end();
    EXPECT_TRUE(m_pace.isEnded());
}

// Keys are coming while one came within the rest time; the rest is told
// once, a second after the last key.
TEST_F(KeyPaceTest, KeysRestASecondAfterTheLastKey) {
    QSignalSpy rested(&m_pace, &KeyPace::keysRested);
    EXPECT_FALSE(m_pace.keysComing());
    keys({0, 250, 500});
    m_timers.advance(999);
    EXPECT_TRUE(m_pace.keysComing());
    EXPECT_EQ(rested.size(), 0);
    m_timers.advance(1);
    EXPECT_FALSE(m_pace.keysComing());
    EXPECT_EQ(rested.size(), 1);
    m_timers.advance(5000);
    EXPECT_EQ(rested.size(), 1);
}

// A till stopped for longer than the rest, inside a code, still had the
// keys made meanwhile with the window system as it went on: they come a
// little after, join the code by their stamps, and the keys rest a second
// after the last of them.
TEST_F(KeyPaceTest, KeysReadAfterALongBusyMomentJoinTheCodeAndDelayTheRest) {
    QSignalSpy rested(&m_pace, &KeyPace::keysRested);
    QSignalSpy ended(&m_pace, &KeyPace::burstEnded);
    const DateTime start = m_clock.now();
    const std::string code = "6281000500017";
    std::string text;
    for (int i = 0; i < 3; ++i) {
        m_timers.advance(i == 0 ? 0 : 30);
        m_pace.key(text += code[static_cast<size_t>(i)], start.addMicros(30'000LL * i));
    }
    m_timers.advance(1);
    m_timers.busy(Timers::durations().typingRestMs + 200);
    m_timers.advance(5);
    for (size_t i = 3; i < code.size(); ++i)
        m_pace.key(text += code[i], start.addMicros(30'000LL * static_cast<long long>(i)));
    m_timers.advance(Timers::durations().typingRestMs - 1);
    EXPECT_EQ(rested.size(), 0);
    m_timers.advance(1);
    EXPECT_EQ(rested.size(), 1);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(m_pace.burstText(), code);
}

// A loaded till whose every wait fires late (each past ScanRun::busyMs)
// still tells the keys' rest: no later than ScanRun::maxSettleMs after the
// first late wait, give or take the lateness of that wait and the last.
TEST_F(KeyPaceTest, KeysRestWithinTheBoundWhenEveryWaitIsLate) {
    constexpr int lateMs = 20;
    QSignalSpy rested(&m_pace, &KeyPace::keysRested);
    m_timers.late(std::pair{ScanRun::busyMs + 1, lateMs});
    keys({0});
    int ms = 0;
    for (; rested.isEmpty() && ms < 10 * Timers::durations().typingRestMs; ++ms)
        m_timers.advance(1);
    ASSERT_EQ(rested.size(), 1);
    EXPECT_GE(ms, Timers::durations().typingRestMs);
    EXPECT_LE(ms, Timers::durations().typingRestMs + lateMs + ScanRun::maxSettleMs + lateMs);
}

// A key pressed after a scanner's burst, made past the rule's gap but
// before the burst's end is due (or while a busy till holds it), does not
// join it: the burst ends before the key is counted, its code whole. A key
// within the gap joins it, and a person's keys end nothing.
TEST_F(KeyPaceTest, AKeyThatDoesNotJoinABurstEndsItFirst) {
    struct Case {
        const char* name;
        std::vector<int> keyTimesMs;
        int pressedAfterMs; // after the last key
        bool ends;
    };
    const Case cases[] = {
        {"just past the gap", {0, 3, 6, 9, 12}, ScanBurst::maxGapMs + 1, true},
        {"before the end is due", {0, 3, 6, 9, 12}, KeyPace::burstEndMs - 1, true},
        {"within the gap", {0, 3, 6, 9, 12}, ScanBurst::maxGapMs, false},
        {"after a person's keys", {0, 150, 300, 450}, ScanBurst::maxGapMs + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool shift : {false, true}) {
            KeyPace pace;
            std::vector<std::optional<std::string>> codes; // as the end finds them
            QObject::connect(&pace, &KeyPace::burstEnded, [&] { codes.push_back(pace.burstText()); });
            const DateTime start = m_clock.now();
            std::string text;
            for (const int at : c.keyTimesMs)
                pace.key(text += "7", start.addMicros(at * 1000LL), "7");
            pace.pressed(start.addMicros((c.keyTimesMs.back() + c.pressedAfterMs) * 1000LL), shift);
            EXPECT_EQ(codes, c.ends ? std::vector<std::optional<std::string>>{text}
                                    : std::vector<std::optional<std::string>>{})
                << (shift ? "Shift" : "a key");
            EXPECT_EQ(pace.isEnded(), c.ends);
            m_timers.advance(5000);
        }
    }
}

// A click or a tap in the middle of a run of keys waits until the rule has
// decided the run; one past the gap decides it at once, a burst ending the
// text before the press acts. Whatever ends the run (its wait, a key that
// does not join, Enter's look-up, a text set whole) tells a press held for
// it, once.
TEST_F(KeyPaceTest, APressWithinTheGapWaitsForTheRunAndOnePastItDecidesIt) {
    struct Case {
        const char* name;
        std::vector<int> keyTimesMs;
        int pressAfterMs; // after the last key
        bool waits;
        bool ends; // the text, as a burst's end ends it, before the press acts
    };
    const Case cases[] = {
        {"a code, 1 ms after", {0, 15, 30, 45, 60, 75}, 1, true, false},
        {"a code, at the gap", {0, 15, 30, 45, 60, 75}, ScanBurst::maxGapMs, true, false},
        {"a code, just past the gap", {0, 15, 30, 45, 60, 75}, ScanBurst::maxGapMs + 1, false, true},
        {"a code, before its end is due", {0, 15, 30, 45, 60, 75}, KeyPace::burstEndMs - 1, false, true},
        {"a person's keys, 10 ms after", {0, 150, 300}, 10, true, false},
        {"a person's keys, past the gap", {0, 150, 300}, ScanBurst::maxGapMs + 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyPace pace;
        QSignalSpy ended(&pace, &KeyPace::burstEnded);
        QSignalSpy decided(&pace, &KeyPace::runDecided);
        const DateTime start = m_clock.now();
        std::string text;
        for (const int at : c.keyTimesMs)
            pace.key(text += "7", start.addMicros(at * 1000LL), "7");
        const DateTime pressAt = start.addMicros((c.keyTimesMs.back() + c.pressAfterMs) * 1000LL);
        EXPECT_EQ(pace.pointerPressed(pressAt), c.waits);
        EXPECT_EQ(ended.count(), c.ends ? 1 : 0);
        EXPECT_EQ(pace.runOpen(), c.waits);
        EXPECT_EQ(decided.count(), c.waits ? 0 : 1);
        m_timers.advance(5000);
        EXPECT_EQ(decided.count(), 1);
        EXPECT_FALSE(pace.runOpen());
        EXPECT_FALSE(pace.pointerPressed(pressAt)) << "a decided run holds no press";
    }
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "Enter's look-up" : "a text set whole");
        KeyPace pace;
        QSignalSpy decided(&pace, &KeyPace::runDecided);
        pace.key("7", m_clock.now(), "7");
        EXPECT_TRUE(pace.pointerPressed(m_clock.now()));
        entered ? pace.hold() : pace.end();
        EXPECT_EQ(decided.count(), 1);
        EXPECT_FALSE(pace.runOpen());
        m_timers.advance(5000);
        EXPECT_EQ(decided.count(), 1);
    }
}

} // namespace
