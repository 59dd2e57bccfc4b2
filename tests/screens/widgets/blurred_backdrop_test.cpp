/*
 * Checks a veil that is laid over a window, blurs the widgets beneath it and tints them. The
 * fixture builds a window with a button that fills it and a second widget that already has a
 * shadow effect, so the tests can tell which effects a veil sets, leaves alone and takes away.
 * Deleting a veil is what undoes its work, and with two veils the order of deletion decides which
 * blur remains.
 */
#include "screens/widgets/blurred_backdrop.h"

#include "shell_fixture.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QTest>

class BlurredBackdropTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_window = own(new QWidget());
        m_window->resize(400, 300);
        m_content = new QPushButton("content", m_window);
        m_content->setGeometry(0, 0, 400, 300);
        m_shadowed = new QWidget(m_window);
        m_shadowed->setGraphicsEffect(new QGraphicsDropShadowEffect(m_shadowed));
        m_window->show();
        QObject::connect(m_content, &QPushButton::clicked, [this] { ++m_clicks; });
    }
    // Gives 0 both for no effect and for an effect of another kind, so a shadow does not count as
    // a blur.
    static qreal blurOf(QWidget* widget) {
        auto* blur = qobject_cast<QGraphicsBlurEffect*>(widget->graphicsEffect());
        return blur ? blur->blurRadius() : 0;
    }

    QWidget* m_window = nullptr;
    QPushButton* m_content = nullptr;
    QWidget* m_shadowed = nullptr;
    int m_clicks = 0;
};

TEST_F(BlurredBackdropTest, BlursAndTintsWhatLiesBeneathAndTakesTheClicks) {
    auto* veil = new BlurredBackdrop(m_window, 6, 0.38);
    EXPECT_EQ(veil->geometry(), m_window->rect());
    EXPECT_EQ(blurOf(m_content), 12.0) << "Qt's radius is twice the sigma";
    EXPECT_TRUE(qobject_cast<QGraphicsDropShadowEffect*>(m_shadowed->graphicsEffect()))
        << "another effect is left alone";
    // The opacity becomes an alpha value: 0.38 × 255 = 96.9, rounded to 97.
    EXPECT_EQ(veil->tint(), QColor(0, 0, 0, 97));
    // Drawn alone, the veil darkens the window's own background by 38 %.
    const QColor drawn = veil->grab().toImage().pixelColor(10, 10);
    const QColor background = m_window->palette().window().color();
    // Black at alpha 97 leaves (255 - 97) / 255, about 62 %, of each channel. The tolerance of 1
    // allows for rounding while blending.
    EXPECT_NEAR(drawn.red(), background.red() * (255 - 97) / 255.0, 1.0);
    EXPECT_NEAR(drawn.blue(), background.blue() * (255 - 97) / 255.0, 1.0);

    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(veil, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(m_clicks, 0);

    m_window->resize(640, 480);
    EXPECT_EQ(veil->geometry(), QRect(0, 0, 640, 480)) << "it follows the window";

    delete veil;
    EXPECT_EQ(m_content->graphicsEffect(), nullptr);
    EXPECT_TRUE(m_shadowed->graphicsEffect());
    QTest::mouseClick(m_content, Qt::LeftButton);
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(BlurredBackdropTest, AVeilStillUpKeepsTheBlurWhenAnotherGoes) {
    auto* first = new BlurredBackdrop(m_window, 4, 0.40);
    QPointer<BlurredBackdrop> second = new BlurredBackdrop(m_window, 6, 0.38);
    // A widget holds only one graphics effect, so the two blurs cannot add up. While both veils
    // are up the first one's stays, 2 × 4 = 8; once it goes, the second sets its own, 2 × 6 = 12.
    EXPECT_EQ(blurOf(m_content), 8.0);
    EXPECT_EQ(first->graphicsEffect(), nullptr) << "a veil is not blurred by another";
    delete first;
    EXPECT_EQ(blurOf(m_content), 12.0) << "the remaining veil blurs again";
    delete second.data();
    EXPECT_EQ(m_content->graphicsEffect(), nullptr);
}
