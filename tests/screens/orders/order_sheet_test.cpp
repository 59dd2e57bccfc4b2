#include "screens/orders/order_sheet.h"

#include "shell_fixture.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class OrderSheetTest : public ShellTest {};

// The band above the sheet shows the window beneath, dimmed, whether or not
// the window system can draw a see-through window.
TEST_F(OrderSheetTest, TheBackdropAboveTheSheetIsTheDimmedWindowNotBlack) {
    auto* window = own(new QWidget);
    window->setStyleSheet("background: rgb(200, 40, 40);");
    window->setAutoFillBackground(true);
    auto* screen = new QLabel("screen", window);
    (new QVBoxLayout(window))->addWidget(screen);
    window->resize(1024, 768);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    OrderSheet* sheet = OrderSheet::open(screen, new QLabel("order"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QApplication::processEvents();
    const QImage shot = sheet->grab().toImage();
    const int bandHeight = 768 - OrderSheet::height;
    ASSERT_GT(bandHeight, 20);
    const QColor band = shot.pixelColor(5, bandHeight / 2);
    EXPECT_EQ(band.alpha(), 255) << "opaque: a see-through window is black without a compositor";
    // The window's red under a half black tint: about half its strength, not black.
    EXPECT_NEAR(band.red(), 100, 20);
    EXPECT_LT(band.green(), 40);
    EXPECT_EQ(shot.pixelColor(5, bandHeight + OrderSheet::height / 2), QColor(Qt::white)) << "the panel";
    sheet->close();
}
