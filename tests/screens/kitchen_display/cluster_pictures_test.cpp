#include "screens/kitchen_display/cluster_pictures.h"

#include "pos_test.h"
#include "screens/kitchen_display/arrival_popup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cstdlib>

class ClusterPicturesTest : public PosTest {
protected:
    static QFont font() {
        QFont font = QApplication::font();
        font.setPointSize(14);
        return font;
    }
};

namespace {

struct PictureLine {
    const char* name;
    const char16_t* text;
};

const PictureLine pictureLines[] = {
    {"EmojiAmongWords", u"Table 4 🍔 two burgers 🍟 and fries 🥤"},
    {"FlagsFamiliesAndTones", u"🇶🇦🇶🇦 👨‍👩‍👧‍👦 👋🏽👍🏿"},
    {"HeartCupAndKeycap", u"❤️ ☕ ✅ ⭐  1️⃣"},
    {"ArabicWithEmoji", u"طاولة ٤ 🍔 برجر 🍟 بطاطس"},
    {"EmojiOnly", u"😀🍔🍟🥤🍕🌮🍣🍩🍰👍🎉🔥🚀"},
};

// `text` drawn as one line on white with its baseline at `baseline`.
QImage drawnPlainly(const QString& text, const QFont& font, const QSize& size, qreal baseline) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(size.width());
    layout.endLayout();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    line.draw(&painter, QPointF(0, baseline - line.ascent()));
    return image;
}

} // namespace

class ClusterPicturesLines : public ClusterPicturesTest, public ::testing::WithParamInterface<PictureLine> {};

// A line with pictures in it looks as it does when its text is laid out and
// drawn plainly: each picture in its place, in its colours, and the words
// around it where they were.
TEST_P(ClusterPicturesLines, ALineLooksAsItsTextDrawnPlainly) {
    const QString text = QString::fromUtf16(GetParam().text);
    const FittedText fitted = ArrivalPopup::fitText(text, font(), 2000, 1);
    ASSERT_EQ(fitted.text(), text) << "one line, whole";
    const QSize size = fitted.size() + QSize(0, 8);
    QImage ours(size, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::white);
    {
        QPainter painter(&ours);
        painter.setPen(Qt::black);
        fitted.draw(&painter, QPointF(0, 0));
    }
    // A line with pictures may be a little taller than the plain one, so
    // the plain line is drawn at each baseline and the closest counts.
    int fewest = size.width() * size.height();
    int inkedPlainly = 0;
    for (int baseline = 10; baseline < size.height(); ++baseline) {
        const QImage plain = drawnPlainly(text, font(), size, baseline);
        int differ = 0, inked = 0;
        const auto off = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                inked += plain.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
                // Within a pixel of where the plain line has it.
                bool near = false;
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = x + dx >= 0 && x + dx < size.width() &&
                           off(ours.pixel(x, y), plain.pixel(x + dx, y)) <= 3 * 64;
                differ += near ? 0 : 1;
            }
        if (differ < fewest) {
            fewest = differ;
            inkedPlainly = inked;
        }
    }
    ASSERT_GT(inkedPlainly, 0);
    // Pictures are copied at whole pixels, glyphs set at fractions of one.
    EXPECT_LE(fewest, inkedPlainly / 20) << fewest << " pixels differ of " << inkedPlainly << " inked";
}

INSTANTIATE_TEST_SUITE_P(Texts, ClusterPicturesLines, ::testing::ValuesIn(pictureLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Each picture is measured and drawn once however often it shows, and the
// clusters that are not pictures are laid out as text.
TEST_F(ClusterPicturesTest, EachPictureIsMeasuredAndDrawnOnce) {
    EXPECT_TRUE(ClusterPictures::isPicture(u"🍔"));
    EXPECT_TRUE(ClusterPictures::isPicture(u"❤️"));
    EXPECT_TRUE(ClusterPictures::isPicture(u"1️⃣"));
    EXPECT_TRUE(ClusterPictures::isPicture(u"👨‍👩‍👧‍👦"));
    EXPECT_FALSE(ClusterPictures::isPicture(u"a"));
    EXPECT_FALSE(ClusterPictures::isPicture(u"\u0645\u064E"));
    EXPECT_FALSE(ClusterPictures::isPicture(u"请"));
    EXPECT_FALSE(ClusterPictures::isPicture(u"\u200D"));

    QString text;
    for (int i = 0; i < 300; ++i)
        text += QString::fromUtf16(i % 2 ? u"🐪" : u"🦅");
    QImage canvas(900, 300, QImage::Format_ARGB32_Premultiplied);
    const int measuredBefore = ClusterPictures::measurings();
    const int drawnBefore = ClusterPictures::drawings();
    for (int round = 0; round < 3; ++round) {
        const FittedText fitted = ArrivalPopup::fitText(text, font(), 700, 8);
        QPainter painter(&canvas);
        fitted.draw(&painter, QPointF(0, 0));
    }
    EXPECT_EQ(ClusterPictures::measurings() - measuredBefore, 2);
    EXPECT_EQ(ClusterPictures::drawings() - drawnBefore, 2);
}

// A network's worth of distinct clusters (emoji chained by joiners in every
// order) keeps what is kept within its bounds.
TEST_F(ClusterPicturesTest, ManyDistinctClustersKeepWithinTheBounds) {
    const char16_t* animals[] = {u"🐪", u"🦅", u"🐘", u"🦒", u"🐢", u"🐬", u"🦜", u"🐝"};
    QImage canvas(900, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (int i = 0; i < ClusterPictures::maxMeasured + 500; ++i) {
        QString cluster;
        for (int n = i; ; n /= 8) {
            cluster += QString::fromUtf16(animals[n % 8]);
            if (n < 8)
                break;
            cluster += QChar(0x200D);
        }
        ClusterPictures::draw(&painter, cluster, font(), QPointF(10, 40));
        ASSERT_LE(ClusterPictures::measuresKept(), ClusterPictures::maxMeasured);
        ASSERT_LE(ClusterPictures::pictureBytesKept(), ClusterPictures::maxPictureBytes);
    }
}
