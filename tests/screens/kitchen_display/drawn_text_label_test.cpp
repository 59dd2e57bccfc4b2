#include "screens/kitchen_display/drawn_text_label.h"

#include "pos_test.h"

#include <QTest>

#include <memory>

class DrawnTextLabelTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 200);
        m_label = new DrawnTextLabel(m_window.get());
        QFont font = m_label->font();
        font.setPointSize(14);
        m_label->setFont(font);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The label as it paints itself, over its window's background.
    QImage shown() const {
        QImage image(m_label->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        m_label->render(&image);
        return image;
    }
    // The leftmost and rightmost columns with ink (dark or coloured), and
    // how many pixels are coloured (not black text).
    struct Ink {
        int left = -1, right = -1, coloured = 0;
    };
    static Ink inkOf(const QImage& image) {
        Ink ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool coloured = c.hsvSaturation() > 120 && c.value() > 120;
                if (c.value() > 160 && !coloured)
                    continue;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.coloured += coloured ? 1 : 0;
            }
        return ink;
    }

    std::unique_ptr<QWidget> m_window;
    DrawnTextLabel* m_label = nullptr;
};

// Sized and drawn as its text's lines, laid out once however often it is
// repainted, drawn again when its text or font changes.
TEST_F(DrawnTextLabelTest, DrawsItsLinesOnceForManyRepaints) {
    m_label->setText("Table 12\nTwo burgers, no onions");
    m_label->adjustSize();
    const QFontMetrics metrics(m_label->font());
    EXPECT_GE(m_label->width(), metrics.horizontalAdvance("Two burgers, no onions"));
    EXPECT_LE(m_label->width(), metrics.horizontalAdvance("Two burgers, no onions") + 2);
    EXPECT_GE(m_label->height(), 2 * metrics.height()) << "two lines";
    const Ink ink = inkOf(shown());
    EXPECT_GE(ink.left, 0) << "the text is drawn";
    EXPECT_GT(ink.right, m_label->width() / 2) << "its longer line";

    const int drawings = m_label->drawings();
    EXPECT_EQ(drawings, 1);
    for (int i = 0; i < 10; ++i) {
        m_label->move(m_label->x() + 1, 0);
        m_label->repaint();
    }
    EXPECT_EQ(m_label->drawings(), drawings) << "a repaint copies the picture";

    m_label->setText("Ready");
    m_label->adjustSize();
    EXPECT_LT(m_label->width(), metrics.horizontalAdvance("Two burgers"));
    EXPECT_GT(inkOf(shown()).right, 0);
    EXPECT_EQ(m_label->drawings(), drawings + 1);
    QFont larger = m_label->font();
    larger.setPointSize(28);
    m_label->setFont(larger);
    m_label->adjustSize();
    EXPECT_GE(m_label->width(), QFontMetrics(larger).horizontalAdvance("Ready"));
    EXPECT_GT(inkOf(shown()).right, 0);
    EXPECT_EQ(m_label->drawings(), drawings + 2);
}

// Colour emoji are drawn in colour; right-to-left text is set to the right of
// a label wider than it, left-to-right text to the left.
TEST_F(DrawnTextLabelTest, DrawsEmojiInColourAndSetsArabicToTheRight) {
    m_label->setText(QString::fromUtf8("🍔🍟🥤"));
    m_label->adjustSize();
    EXPECT_GT(inkOf(shown()).coloured, 50) << "drawn as emoji, not as outlines";

    for (const auto& [text, rightToLeft] :
         {std::pair{QString::fromUtf8("مرحبا"), true}, std::pair{QString("Hello"), false}}) {
        m_label->setText(text);
        m_label->resize(400, m_label->sizeHint().height());
        const Ink ink = inkOf(shown());
        ASSERT_GE(ink.left, 0) << text.toStdString();
        if (rightToLeft)
            EXPECT_GT(ink.left, 200) << text.toStdString();
        else
            EXPECT_LT(ink.right, 200) << text.toStdString();
    }
}
