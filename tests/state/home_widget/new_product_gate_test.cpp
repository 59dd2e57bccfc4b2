#include "state/home_widget/new_product_gate.h"

#include "fake_timers.h"
#include "pos_test.h"
#include "recording_shell_events.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {

class NewProductGateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
    FakeTimers m_timers{m_clock};
    RecordingShellEvents m_shell;
    std::string m_text = "zzq";
    NewProductGate m_gate{[this]() { return m_text; }, &m_shell};
};

// Once the cashier has moved on, a text that found nothing is only named;
// back at the box (a key, Enter, a text set whole) it is offered again, or
// one trip to the discount would end the offer for the rest of the day.
TEST_F(NewProductGateTest, ALeftTextIsNamedUntilTheCashierIsBackAtTheBox) {
    struct Case {
        const char* name;
        std::function<void(NewProductGate&)> back;
        bool offered;
    };
    const Case cases[] = {
        {"still away", [](NewProductGate&) {}, false},
        {"a key", [](NewProductGate& gate) { gate.keyTyped(); }, true},
        {"Enter", [](NewProductGate& gate) { gate.enterPressed(); }, true},
        {"a text set whole", [](NewProductGate& gate) { gate.textReplaced(); }, true},
    };
    for (const Case& c : cases) {
        m_shell = RecordingShellEvents();
        QSignalSpy offered(&m_gate, &NewProductGate::offered);
        m_gate.left();
        c.back(m_gate);
        m_gate.offer();
        EXPECT_EQ(offered.size(), c.offered ? 1 : 0) << c.name;
        EXPECT_EQ(m_shell.messages().size(), c.offered ? 0u : 1u) << c.name;
        m_gate.keyTyped(); // back for the next case
    }
}

} // namespace
