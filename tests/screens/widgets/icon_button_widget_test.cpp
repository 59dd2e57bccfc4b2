/*
 * Checks the chip by the pixels it paints as well as by its state. Each test shows a chip at its
 * size hint, sends it enter and leave events, waits for the hover animation to reach its end, and
 * samples colours from a transparent image. The first test covers the fill, the hover signal and
 * the tap; the second covers the glow in the margin around the chip.
 */
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/symbols.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

class IconButtonWidgetTest : public ShellTest {
protected:
    // What the chip paints, over nothing (no window background).
    static QImage painted(QWidget* chip) {
        QImage image(chip->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps unpainted pixels at alpha 0, so a sampled alpha
        // is the chip's own.
        chip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

TEST_F(IconButtonWidgetTest, HoverFillsTheChipAndATapRunsTheAction) {
    int taps = 0;
    IconButtonOptions o;
    o.icon = Symbols::icon(Symbol::gear);
    o.color = QColor(0xFF28A745);
    o.label = "Settings";
    o.onTap = [&taps] { ++taps; };
    o.animationMs = 50;
    auto* chip = own(new IconButtonWidget(o));
    chip->resize(chip->sizeHint());
    chip->show();
    QSignalSpy hovered(chip, &IconButtonWidget::hoveredChanged);

    const int inside = chip->chipRect().left() + 4;
    const QColor rest = painted(chip).pixelColor(inside, chip->height() / 2);
    EXPECT_NEAR(rest.alphaF(), 0.2, 0.02) << "20% of the colour at rest";

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(chip, &enter);
    EXPECT_TRUE(chip->isHovered());
    // The macro keeps events running while it polls, which lets the 50 ms animation advance;
    // sampling before 1.0 would catch a blend.
    QTRY_COMPARE_WITH_TIMEOUT(chip->hoverProgress(), 1.0, 2000);
    // rgba() includes alpha, so the fill must be fully opaque as well as the right colour.
    EXPECT_EQ(painted(chip).pixelColor(inside, chip->height() / 2).rgba(), 0xFF28A745);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chip, &leave);
    EXPECT_FALSE(chip->isHovered());
    // One signal for entering and one for leaving; a repeat for an unchanged state would raise the
    // count.
    EXPECT_EQ(hovered.count(), 2);

    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);
}

// The glow is the chip's own painting, in the margin around it: none at rest,
// the colour at up to half strength, fading outwards, while hovered.
TEST_F(IconButtonWidgetTest, TheGlowIsPaintedByTheChipOnlyWhileHovered) {
    IconButtonOptions o;
    o.icon = Symbols::icon(Symbol::plus);
    o.color = QColor(0xFF0D6EFD);
    o.label = "Add Stock";
    o.animationMs = 10;
    auto* chip = own(new IconButtonWidget(o));
    chip->resize(chip->sizeHint());
    chip->show();
    EXPECT_EQ(chip->graphicsEffect(), nullptr);
    const QRect inner = chip->chipRect();
    ASSERT_EQ(inner.left(), IconButtonWidget::glowMargin);
    const int middle = chip->height() / 2;
    // Paints afresh on every call, so it reads the chip's state at that moment.
    const auto alphaAt = [chip, middle](int x) { return painted(chip).pixelColor(x, middle).alphaF(); };

    for (int x = 0; x < inner.left(); ++x)
        EXPECT_EQ(alphaAt(x), 0.0) << "nothing around the chip at rest, x " << x;

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(chip, &enter);
    QTRY_COMPARE_WITH_TIMEOUT(chip->hoverProgress(), 1.0, 2000);
    const QImage hovered = painted(chip);
    // The last margin column, touching the chip, where the glow is expected to be strongest.
    const QColor nearEdge = hovered.pixelColor(inner.left() - 1, middle);
    EXPECT_GT(nearEdge.alphaF(), 0.2);
    // Half strength stored in 8 bits can round to 128/255, about 0.502, so the limit sits slightly
    // above 0.5.
    EXPECT_LE(nearEdge.alphaF(), 0.51) << "half the colour at most";
    // Building the colour from rgb() ignores alpha; the 4 degrees allow for channel rounding in a
    // translucent premultiplied pixel.
    EXPECT_NEAR(QColor(nearEdge.rgb()).hue(), o.color.hue(), 4) << "in the chip's colour";
    EXPECT_LT(hovered.pixelColor(1, middle).alphaF(), nearEdge.alphaF()) << "fading outwards";
    // The glow also shows below the chip, not only beside it.
    EXPECT_GT(hovered.pixelColor(chip->width() / 2, inner.bottom() + 2).alphaF(), 0.1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chip, &leave);
    QTRY_COMPARE_WITH_TIMEOUT(chip->hoverProgress(), 0.0, 2000);
    EXPECT_EQ(alphaAt(inner.left() - 1), 0.0) << "gone again once the pointer left";
}
