/*
 * Checks under a hand-driven clock that the splash screen hands over to the login after four
 * seconds, once, and that a screen destroyed earlier does nothing. The state starts a timer, the
 * test advances the fake time, and the recorded shell steps show the result.
 */
#include "fake_timers.h"
#include "recording_shell_events.h"
#include "state/splash_screen_state.h"

class SplashScreenStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_clock = std::make_unique<FakeClock>(DateTime::fromLocal(2024, 5, 1, 9, 0, 0));
        m_timers = std::make_unique<FakeTimers>(*m_clock);
    }
    void TearDown() override {
        // The fake timers were built on the clock, so they have to go before it.
        m_timers.reset();
        PosTest::TearDown();
        m_clock.reset();
    }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeTimers> m_timers;
    RecordingShellEvents m_shell;
};

TEST_F(SplashScreenStateTest, TheLoginReplacesTheSplashAfterFourSecondsOnce) {
    SplashScreenState state(&m_shell);
    state.navigateToLogin();
    // One millisecond short of the limit; the next advance reaches 4000 exactly.
    m_timers->advance(3999);
    EXPECT_TRUE(m_shell.steps().empty());
    m_timers->advance(1);
    // Long enough for a repeating timer to fire again.
    m_timers->advance(10000);
    using Move = RecordingShellEvents::Move;
    EXPECT_EQ(m_shell.steps(), (std::vector<RecordingShellEvents::Step>{
                                   {Move::replaceWith, Route{RouteNames::loginScreen, nullptr}}}));
}

TEST_F(SplashScreenStateTest, ASplashGoneBeforeItsTimeOpensNothing) {
    auto state = std::make_unique<SplashScreenState>(&m_shell);
    state->navigateToLogin();
    // Destroyed with the timer still pending, which must not call into the dead state.
    state.reset();
    m_timers->advance(4000);
    EXPECT_TRUE(m_shell.steps().empty());
}
