#include "screens/kitchen_display/cluster_pictures.h"

#include "pos_test.h"
#include "screens/kitchen_display/arrival_popup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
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
    // A text-style symbol asked for as emoji: its base may come from a plain
    // symbol font that sets a line deeper than the text's own.
    {"SymbolAsEmoji", u"Table 4 🍽️ ready"},
    {"MixedEmoji", u"🔔🍽️☕🧾🔔🍽️☕🧾 ready"},
};

// `lines` laid out and drawn as a QLabel lays out and draws them (one
// document, its lines at Qt's own places), on white, in black.
struct DrawnPlainly {
    QImage image;
    std::vector<qreal> tops;
    std::vector<qreal> heights;
};

DrawnPlainly drawnPlainly(const QString& lines, const QFont& font, const QSize& size) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(lines.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    document.setDefaultTextOption(option);
    QString laid = lines;
    document.setPlainText(laid.replace('\n', QChar::LineSeparator));
    document.setTextWidth(size.width());
    document.size(); // laid out
    DrawnPlainly drawn{QImage(size, QImage::Format_ARGB32_Premultiplied), {}, {}};
    const QTextLayout* layout = document.firstBlock().layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        drawn.tops.push_back(layout->position().y() + layout->lineAt(i).y());
        drawn.heights.push_back(layout->lineAt(i).height());
    }
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    return drawn;
}

} // namespace

class ClusterPicturesLines : public ClusterPicturesTest, public ::testing::WithParamInterface<PictureLine> {};

// Two lines with pictures in them look as they do when their text is laid
// out and drawn plainly, as a label draws it: each line as tall as Qt makes
// it and as far below the one above, each picture in its place and in its
// colours, the words around it where they were.
TEST_P(ClusterPicturesLines, LinesLookAsTheirTextDrawnPlainly) {
    const QString text = QString::fromUtf16(GetParam().text);
    const FittedText one = ArrivalPopup::fitText(text, font(), 2000, 1);
    const FittedText two = ArrivalPopup::fitText(text + "\n" + text, font(), 2000, 2);
    ASSERT_EQ(one.text(), text) << "one line, whole";
    ASSERT_EQ(two.text(), text + "\n" + text) << "two lines, whole";
    const QSize size = two.size() + QSize(0, 40);
    const DrawnPlainly plain = drawnPlainly(two.text(), font(), size);
    ASSERT_EQ(plain.tops.size(), 2u);
    EXPECT_LE(one.size().height(), plain.heights[0] + 2) << "a line no taller than Qt makes it";
    EXPECT_GE(one.size().height(), plain.heights[0] - 2) << "nor shorter";
    EXPECT_NEAR(two.size().height() - one.size().height(), plain.tops[1] - plain.tops[0], 1)
        << "the second line as far below the first as Qt sets it";

    QImage ours(size, QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::white);
    {
        QPainter painter(&ours);
        painter.setPen(Qt::black);
        two.draw(&painter, QPointF(0, 0));
    }
    if (const char* folder = std::getenv("POS_TEST_SHOTS")) {
        ours.save(QString("%1/lines_%2_ours.png").arg(folder, GetParam().name));
        plain.image.save(QString("%1/lines_%2_plain.png").arg(folder, GetParam().name));
    }
    const auto off = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    int differ = 0, inked = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            inked += plain.image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            // Within a pixel of where the plain lines have it.
            bool near = false;
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = x + dx >= 0 && x + dx < size.width() &&
                       off(ours.pixel(x, y), plain.image.pixel(x + dx, y)) <= 3 * 64;
            differ += near ? 0 : 1;
        }
    ASSERT_GT(inked, 0);
    // Pictures are copied at whole pixels, glyphs set at fractions of one.
    EXPECT_LE(differ, inked / 20) << differ << " pixels differ of " << inked << " inked";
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
