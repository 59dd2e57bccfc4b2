/*
 * Draws text into black-on-white pictures for the receipt printer with Qt's text engine, which
 * shapes and orders Arabic. Paragraphs go through QTextLayout and layOut, which render, lineCount
 * and glyphFamilies share, so measuring and drawing break lines alike. Label rows are painted
 * directly into their own boxes. Fonts and paragraph options sit in process-wide caches, and the
 * first font built also registers the font files. Qt's fonts need a running QGuiApplication before
 * any of this is called.
 */
#include "printing/arabic_text.h"

#include "helpers/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <map>
#include <tuple>

namespace {

constexpr const char* fontFolder = "/usr/share/fonts/truetype/noto/";
// 72 dots an inch: a point is a pixel.
constexpr int dotsPerMetre = 2835;
// Narrower than the picture: renderLabels puts its edge marks within this width, while paragraphs
// use the full pictureWidth.
constexpr int paperDots = 576;

void registerFonts() {
    static bool done = false;
    if (done)
        return;
    // Set before loading, so a missing font is logged once and not tried again for each new size.
    done = true;
    for (const char* file : {"NotoNaskhArabic-Bold.ttf", "NotoSerif-Bold.ttf"}) {
        const QString path = QString::fromLatin1(fontFolder) + QString::fromLatin1(file);
        if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0)
            Log::line(std::string("⚠️ Receipt font not loaded: ") + path.toStdString() +
                      "; the system's fallback draws the receipt's pictures.");
    }
}

Qt::Alignment alignmentOf(ArabicText::Align align) {
    switch (align) {
    case ArabicText::Align::left:
        return Qt::AlignLeft;
    case ArabicText::Align::right:
        return Qt::AlignRight;
    case ArabicText::Align::center:
        return Qt::AlignHCenter;
    case ArabicText::Align::justify:
        break;
    }
    // Reached by justify, which leaves the switch with break; the return here also covers a value
    // outside the enum.
    return Qt::AlignJustify;
}

using StyleKey = std::tuple<double, int, bool>;

// Built once per size and alignment for the process: a receipt of many lines
// uses a handful of them.
const QFont& textStyle(double size) {
    static std::map<StyleKey, QFont> cache;
    // Alignment plays no part in a font, so its place in the key is fixed at 0 and one font serves
    // all alignments of a size.
    const StyleKey key{size, 0, true};
    auto found = cache.find(key);
    if (found == cache.end()) {
        // The files must be registered before the font is first used, or its families could be
        // matched without them.
        registerFonts();
        QFont font;
        // Qt tries the families in this order and goes on to the next for characters that one
        // lacks.
        font.setFamilies({QStringLiteral("Times new roman"), QStringLiteral("Noto Naskh Arabic"),
                          QStringLiteral("Noto Serif")});
        font.setPointSizeF(size);
        font.setWeight(QFont::Bold);
        found = cache.emplace(key, font).first;
    }
    // A reference into the map stays valid, as std::map does not move its entries when others are
    // added.
    return found->second;
}

const QTextOption& paragraphStyle(double size, ArabicText::Align align) {
    static std::map<StyleKey, QTextOption> cache;
    const StyleKey key{size, static_cast<int>(align), true};
    auto found = cache.find(key);
    if (found == cache.end()) {
        QTextOption option(alignmentOf(align));
        // Breaks between words where it can, and inside a word that is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Fixes the base direction, so left stays left even when the text begins in Arabic; Arabic
        // words still run right to left within the line.
        option.setTextDirection(Qt::LeftToRight);
        found = cache.emplace(key, option).first;
    }
    return found->second;
}

QImage blankPicture(int height) {
    QImage picture(ArabicText::pictureWidth, height, QImage::Format_RGB32);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn.
    picture.fill(Qt::white);
    return picture;
}

// Lays the paragraph out 600 pixels wide; gives its height.
qreal layOut(QTextLayout& layout, double size, ArabicText::Align align) {
    layout.setTextOption(paragraphStyle(size, align));
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first, since it decides how much text the line takes and so its height.
        // Two lines of 20 pixels land at 0 and 20, and the result is 40.
        line.setLineWidth(ArabicText::pictureWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The painted picture is the printed image. A PNG round trip (encode,
// decode) would give the same pixels and cost most of a receipt's time.
std::optional<QImage> finished(QImage picture) {
    // QImage is null when its memory could not be allocated; the caller then gets none instead of
    // an empty picture.
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

} // namespace

std::optional<QImage> ArabicText::render(std::string_view text, int height, Align align, double nominalSize) {
    if (height <= 0)
        return std::nullopt;
    // The nominal size is scaled by 0.7 here and in the other methods: 20 becomes 14 points, which
    // at this resolution is 14 pixels. Keep the factor the same in all of them, or lineCount no
    // longer fits what render draws.
    const double size = nominalSize * 0.7;
    QImage picture = blankPicture(height);
    // Passing the picture as paint device makes the layout measure at its 72 dots an inch and not
    // at the screen's resolution.
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), textStyle(size),
                       &picture);
    const qreal paragraphHeight = layOut(layout, size, align);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // Centres the paragraph vertically: 40 pixels of text in a height of 60 start at 10. Text of
    // 80 would start at -10 and lose as much at the top as at the bottom.
    layout.draw(&painter, QPointF(0, (height - paragraphHeight) / 2));
    // Painting must end before the picture is moved out from under the painter.
    painter.end();
    return finished(std::move(picture));
}

std::optional<QImage> ArabicText::renderLabels(const std::vector<Label>& labels, int height,
                                               double nominalSize) {
    if (height <= 0)
        return std::nullopt;
    const double size = nominalSize * 0.7;
    QImage picture = blankPicture(height);
    QPainter painter(&picture);
    painter.setFont(textStyle(size));
    painter.setPen(Qt::black);
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRectF whole(0, 0, paperDots, height);
    // A full stop at both ends of the paper width is drawn whatever the labels are, even for an
    // empty list.
    painter.drawText(whole, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("."));
    painter.drawText(whole, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("."));
    // Each label is centred in its own box: left 100 and width 200 put its middle at 200. No wrap
    // flag is set, so a long label is not broken into lines.
    for (const Label& label : labels)
        painter.drawText(QRectF(label.left, 0, label.width, height), Qt::AlignHCenter | Qt::AlignVCenter,
                         QString::fromStdString(label.text));
    painter.end();
    return finished(std::move(picture));
}

int ArabicText::lineCount(std::string_view text, double nominalSize, Align align) {
    const double size = nominalSize * 0.7;
    // Nothing is painted on this one-pixel picture; it gives the layout the same resolution as in
    // render.
    QImage picture = blankPicture(1);
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), textStyle(size),
                       &picture);
    layOut(layout, size, align);
    return layout.lineCount();
}

QStringList ArabicText::glyphFamilies(std::string_view text, double nominalSize) {
    const double size = nominalSize * 0.7;
    QImage picture = blankPicture(1);
    QTextLayout layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), textStyle(size),
                       &picture);
    layOut(layout, size, Align::left);
    QStringList families;
    // One entry per glyph run, so a family can appear more than once. The names are those of the
    // fonts really used after fallback, not those asked for.
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    return families;
}

bool ArabicText::containsArabic(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Tests the basic Arabic block alone. Characters outside it, such as the presentation form
    // U+FE8D, do not count, and an empty text gives false.
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}
