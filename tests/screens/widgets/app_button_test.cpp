/*
 * Checks the button's press guard, its loading state, its label handling, its sizes and the
 * colours it paints. Timing runs on the fixture's fake clock and timers: a test clicks, advances
 * them by an exact number of milliseconds and looks again, so limits can be checked to the
 * millisecond without real waiting. Painting is checked by grabbing a widget into an image and
 * reading single pixels.
 */
#include "screens/widgets/app_button.h"
#include "screens/widgets/button_text.h"
#include "screens/widgets/symbols.h"
#include "shell_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QSignalSpy>

#include <stdexcept>

class AppButtonTest : public ShellTest {
protected:
    AppButton* button(AppButtonOptions options) {
        auto* b = own(new AppButton(std::move(options)));
        b->show();
        return b;
    }
    int m_presses = 0;
};

TEST_F(AppButtonTest, ASecondPressWithinTheGuardIsIgnored) {
    struct Case {
        int gapMs;
        bool secondRuns;
    };
    // The guard is 200 ms and its end is open: a second click at 199 ms is ignored, one at 200 ms
    // runs. Each row makes a new button, so no guard is carried over from the row before.
    for (const Case c :
         {Case{50, false}, Case{150, false}, Case{199, false}, Case{200, true}, Case{250, true}}) {
        m_presses = 0;
        AppButtonOptions o;
        o.label = "Login";
        o.onPressed = [this] { ++m_presses; };
        auto* b = button(o);
        b->click();
        m_timers->advance(c.gapMs);
        b->click();
        EXPECT_EQ(m_presses, c.secondRuns ? 2 : 1) << "gap " << c.gapMs << " ms";
        delete b;
    }
}

TEST_F(AppButtonTest, AnAcceptedPressShowsTheLoadingLabelBriefly) {
    AppButtonOptions o;
    o.label = "Pay Now";
    o.onPressed = [this] { ++m_presses; };
    auto* b = button(o);
    b->click();
    EXPECT_TRUE(b->isLoading());
    EXPECT_EQ(b->text(), "...");
    EXPECT_TRUE(b->isEnabled()) << "a text button stays enabled while loading";
    // Loading lasts 100 ms, still on at 99 and over at 100. That is shorter than the 200 ms guard,
    // so for the second half of the guard the button looks ready but still ignores a press.
    m_timers->advance(99);
    EXPECT_TRUE(b->isLoading());
    m_timers->advance(1);
    EXPECT_FALSE(b->isLoading());
    EXPECT_EQ(b->text(), "Pay Now");
    EXPECT_EQ(m_presses, 1);
}

TEST_F(AppButtonTest, AnAmpersandShowsAsItStandsAndTakesNoShortcut) {
    AppButtonOptions o;
    o.label = "Search & Brand";
    auto* b = button(o);
    // Qt reads a single ampersand in a button's text as the mark of a shortcut, so text() may
    // differ from the label; words() must give back the label as it was set. The second label has
    // two ampersands, so handling only the first would show.
    for (const QString& label : {QStringLiteral("Search & Brand"), QStringLiteral("Cash & Card & Cheque")}) {
        b->setLabel(label);
        EXPECT_EQ(ButtonText::words(b), label);
        EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << b->text().toStdString();
    }
}

TEST_F(AppButtonTest, AThrowingActionEndsLoadingAndLeavesTheButtonUsable) {
    LogCapture log;
    AppButtonOptions o;
    o.label = "Save";
    // Only the first press throws, so the second can show that the button still runs its action.
    o.onPressed = [this] {
        if (++m_presses == 1)
            throw std::runtime_error("disk full");
    };
    auto* b = button(o);
    QSignalSpy failed(b, &AppButton::actionFailed);
    b->click();
    // The loading state ends with the failure itself: no time has been advanced since the click.
    EXPECT_FALSE(b->isLoading());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "disk full");
    EXPECT_TRUE(log.contains("disk full"));
    // Moves past the 200 ms guard, so that the second click is not taken for a repeat of the
    // failed one.
    m_timers->advance(200);
    b->click();
    EXPECT_EQ(m_presses, 2);
}

TEST_F(AppButtonTest, AClockSetBackDoesNotLockTheButton) {
    AppButtonOptions o;
    o.onPressed = [this] { ++m_presses; };
    auto* b = button(o);
    b->click();
    m_timers->advance(150);
    // By the clock, the second click now comes 150 - 3,600,000 = -3,599,850 ms after the first. A
    // bare "less than 200" test would ignore presses for about an hour, so a negative gap has to
    // count as past the guard. The LL suffix keeps the product, 3.6 billion, out of 32-bit
    // arithmetic.
    m_clock->advanceMicros(-3600LL * 1000000); // daylight saving ends
    b->click();
    EXPECT_EQ(m_presses, 2);
}

TEST_F(AppButtonTest, FullFillsItsParentAndFitGrowsWithItsLabel) {
    auto* host = own(new QWidget);
    host->resize(600, 100);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    AppButtonOptions full;
    full.label = "Login";
    full.width = WidthOption::full;
    auto* wide = new AppButton(full, host);
    row->addWidget(wide);
    host->show();
    FakeTimers::settle();
    // The row has no margins and no other widget, so the full width is exactly that of the host.
    EXPECT_EQ(wide->width(), 600);

    AppButtonOptions shortLabel;
    shortLabel.label = "Ok";
    shortLabel.size = ButtonSize::sm;
    AppButtonOptions longLabel = shortLabel;
    longLabel.label = "Close the register and print the report";
    auto* small = button(shortLabel);
    auto* large = button(longLabel);
    EXPECT_EQ(small->sizeHint().width(), 100) << "fit: the size's width at least";
    EXPECT_EQ(small->sizeHint().height(), 40);
    // Both labels use the same size option, so the difference comes from the text alone: more than
    // 200 against the minimum of 100.
    EXPECT_GT(large->sizeHint().width(), small->sizeHint().width() + 100);
}

namespace {
// Renders the widget off screen. The point is in image pixels, which match widget coordinates at a
// device pixel ratio of 1.
QColor pixel(QWidget* w, QPoint at) {
    return w->grab().toImage().pixelColor(at);
}
} // namespace

TEST_F(AppButtonTest, DrawsTheColoursOfItsTypeAndStyle) {
    struct Case {
        const char* name;
        ButtonType type;
        ButtonStyleType style;
        QRgb inside; // fill near the left edge, clear of the label
        std::optional<QRgb> edge;
    };
    const Case cases[] = {
        {"primary", ButtonType::primary, ButtonStyleType::normal, 0xFF05549B, std::nullopt},
        {"secondary", ButtonType::secondary, ButtonStyleType::normal, 0xFFCDDDED, std::nullopt},
        {"light", ButtonType::light, ButtonStyleType::rounded, 0xFFF5F5F5, std::nullopt},
        {"outlined danger", ButtonType::danger, ButtonStyleType::outlined, 0xFFFFFFFF, 0xFFDC3545},
    };
    for (const auto& c : cases) {
        auto* host = own(new QWidget);
        host->setStyleSheet("background: white;");
        host->resize(300, 100);
        AppButtonOptions o;
        o.label = "x";
        o.type = c.type;
        o.style = c.style;
        auto* b = new AppButton(o, host);
        // A graphics effect would be painted into the grab too, so it is removed to leave only the
        // button's own colours.
        b->setGraphicsEffect(nullptr);
        b->move(10, 10);
        b->resize(200, 50);
        host->show();
        FakeTimers::settle();
        const QImage image = host->grab().toImage();
        // The button lies at (10, 10) and measures 200 by 50. This point is 40 in from the left at
        // half height, while the centred label is near 100; the border check below takes the
        // middle of the top edge.
        EXPECT_EQ(image.pixelColor(10 + 40, 10 + 25).rgba(), c.inside) << c.name;
        if (c.edge) {
            EXPECT_EQ(image.pixelColor(10 + 100, 10).rgba(), *c.edge) << c.name << ": the border";
        }
    }
}

TEST_F(AppButtonTest, AFloatingButtonWithoutIconShowsAPlusAndIsDisabledWhileLoading) {
    AppButtonOptions o;
    o.label = "Add";
    o.style = ButtonStyleType::floatingIcon;
    o.shape = FloatingIconShape::square;
    o.onPressed = [this] { ++m_presses; };
    auto* b = button(o);
    b->setGraphicsEffect(nullptr);
    EXPECT_EQ(b->size(), QSize(50, 50));
    EXPECT_EQ(pixel(b, {25, 25}).rgba(), 0xFFFFFFFF) << "the plus, in the label colour, at the centre";
    EXPECT_EQ(pixel(b, {1, 1}).rgba(), 0xFF05549B) << "square corners";
    EXPECT_EQ(pixel(b, {25, 8}).rgba(), 0xFF05549B);
    // Unlike a text button, this one is disabled for the 100 ms of loading.
    b->click();
    EXPECT_FALSE(b->isEnabled());
    m_timers->advance(100);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(m_presses, 1);

    AppButtonOptions round = o;
    // The copy keeps the label, style and action, so only the shape and the icon differ from the
    // square button.
    round.shape = FloatingIconShape::circle;
    round.icon = Symbols::icon(Symbol::gear);
    auto* circle = button(round);
    circle->setGraphicsEffect(nullptr);
    EXPECT_NE(pixel(circle, {1, 1}).rgba(), 0xFF05549B) << "a circle leaves the corners";
}
