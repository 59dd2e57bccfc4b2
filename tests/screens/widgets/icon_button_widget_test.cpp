#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/symbols.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

class IconButtonWidgetTest : public ShellTest {};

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

    const QColor rest = chip->grab().toImage().pixelColor(4, chip->height() / 2);
    EXPECT_NEAR(rest.alphaF(), 0.2, 0.02) << "20% of the colour at rest";

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(chip, &enter);
    EXPECT_TRUE(chip->isHovered());
    QTRY_COMPARE_WITH_TIMEOUT(chip->hoverProgress(), 1.0, 2000);
    EXPECT_EQ(chip->grab().toImage().pixelColor(4, chip->height() / 2).rgba(), 0xFF28A745);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chip, &leave);
    EXPECT_FALSE(chip->isHovered());
    EXPECT_EQ(hovered.count(), 2);

    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);
}
