#include "state/home_widget/scan_run.h"

#include "fake_timers.h"
#include "pos_test.h"

#include <QSignalSpy>

#include <string>

#include <gtest/gtest.h>

namespace {

class ScanRunTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
        m_start = m_clock.now();
    }
    // Ms since the test began.
    int nowMs() const {
        return static_cast<int>((m_clock.now().microsSinceEpoch() - m_start.microsSinceEpoch()) / 1000);
    }
    // The clock moves on to `ms` since the test began, running what falls due.
    void advanceTo(int ms) { m_timers.advance(ms - nowMs()); }
    // A key made at `madeMs` since the test began, handled now.
    void key(int madeMs, char c = '7') { m_run.key(std::string(1, c), m_start.addMicros(madeMs * 1000LL)); }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
    FakeTimers m_timers{m_clock};
    DateTime m_start;
    ScanRun m_run;
};

// A till busy inside a code (stopped, or given no processor) still had the
// keys made meanwhile with the window system when its end fell due: they
// come a little after it goes on, and join the run by their stamps, however
// long it was busy.
TEST_F(ScanRunTest, ARunsEndWaitsForTheKeysABusyTillStillHeld) {
    const std::string code = "6281000500017";
    for (const int busyMs : {100, 200, 1000}) {
        for (const int readMs : {2, 20, 45}) {
            SCOPED_TRACE("busy " + std::to_string(busyMs) + " ms, keys read " + std::to_string(readMs) +
                         " ms after");
            m_run.clear();
            m_timers.advance(2000);
            m_start = m_clock.now();
            QSignalSpy over(&m_run, &ScanRun::over);
            for (int i = 0; i < 3; ++i) {
                advanceTo(30 * i);
                key(30 * i, code[i]);
            }
            advanceTo(61);
            m_timers.busy(busyMs);
            m_timers.advance(readMs);
            // 30 ms apart as made: those made while it was busy all at once.
            for (size_t i = 3; i < code.size(); ++i) {
                const int made = 30 * static_cast<int>(i);
                if (made > nowMs())
                    advanceTo(made);
                key(made, code[i]);
            }
            m_timers.advance(1000);
            ASSERT_EQ(over.size(), 1);
            EXPECT_TRUE(over.front().front().toBool());
            EXPECT_EQ(m_run.run().text(), code);
        }
    }
}

// How long a run's end waits after its last key: endMs from when the key
// was made on a till that is not busy (a key handed on up to the window
// system's 20 ms late shortens it by as much); settleMs after the till is
// free again when it was busy past the end, or the key was handled late;
// never more than maxSettleMs past the first busy moment, however often
// the till is busy again.
TEST_F(ScanRunTest, TheEndWaitsAsLongAsTheTillsBusinessNeeds) {
    struct Case {
        const char* name;
        int madeMs;
        int handledMs;
        int busyFromMs; // none when negative
        int busyMs;
        int overAtMs;
    };
    const Case cases[] = {
        {"not busy", 0, 0, -1, 0, ScanRun::endMs},
        {"handed on 20 ms late", 0, 20, -1, 0, ScanRun::endMs},
        {"busy 15 ms", 0, 0, 25, 15, ScanRun::endMs},
        {"busy 40 ms well before the end", 0, 0, 20, 40, 60 + ScanRun::settleMs},
        {"busy past the end", 0, 0, 10, 200, 210 + ScanRun::settleMs},
        {"busy a second past the end", 0, 0, 50, 1000, 1050 + ScanRun::settleMs},
        {"handled 200 ms late", 0, 200, -1, 0, 200 + ScanRun::settleMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_timers.advance(2000);
        m_start = m_clock.now();
        QSignalSpy over(&m_run, &ScanRun::over);
        advanceTo(c.handledMs);
        key(c.madeMs);
        if (c.busyFromMs >= 0) {
            advanceTo(c.busyFromMs);
            m_timers.busy(c.busyMs);
        }
        advanceTo(c.overAtMs - 1);
        EXPECT_EQ(over.size(), 0) << nowMs();
        advanceTo(c.overAtMs);
        ASSERT_EQ(over.size(), 1);
        EXPECT_FALSE(over.front().front().toBool());
        m_run.clear();
    }

    SCOPED_TRACE("busy again and again");
    m_timers.advance(2000);
    m_start = m_clock.now();
    QSignalSpy over(&m_run, &ScanRun::over);
    key(0);
    advanceTo(20);
    while (over.isEmpty() && nowMs() < 2000)
        m_timers.busy(25);
    EXPECT_GE(nowMs(), ScanRun::endMs);
    EXPECT_LE(nowMs(), 20 + 25 + ScanRun::maxSettleMs + 25);
}

// The close's gate clears every run: an end still due after a busy till,
// waiting for what the window system held, is dropped with it.
TEST_F(ScanRunTest, ClearingDropsAnEndThatWaitsAfterABusyTill) {
    QSignalSpy over(&m_run, &ScanRun::over);
    for (const int ms : {0, 3, 6, 9, 12, 15})
        key(ms);
    advanceTo(16);
    m_timers.busy(300);
    m_timers.advance(ScanRun::settleMs / 2);
    m_run.clear();
    m_timers.advance(1000);
    EXPECT_EQ(over.size(), 0);
}

} // namespace
