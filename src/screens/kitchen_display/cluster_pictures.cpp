#include "screens/kitchen_display/cluster_pictures.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// What a cluster measures in a font, and the layout that measured it, kept
// to draw its pictures from.
struct Measure {
    std::shared_ptr<QTextLayout> layout;
    qreal ascent = 0;
    qreal height = 0;
    ClusterPictures::Reach reach;
    QTextCharFormat box;
};

// How far past its advance and its line a cluster's ink may reach, in
// lines' heights: a keycap's enclosing square is drawn back over its digit,
// and on this side of the digit where a font has no keycap.
constexpr qreal overhangLines = 1.0;

// Never destroyed: layouts and pictures must not outlive the application's
// fonts at exit.
QHash<QString, Measure>& measures() {
    static auto* kept = new QHash<QString, Measure>;
    return *kept;
}

struct Pictures {
    QHash<QString, QImage> images;
    qsizetype bytes = 0;
};

Pictures& pictures() {
    static auto* kept = new Pictures;
    return *kept;
}

int measured = 0;
int drawn = 0;

QString measureKey(const QString& cluster, const QFont& font) {
    return font.key() + QChar(0x1F) + cluster;
}

const Measure& measure(const QString& cluster, const QFont& font) {
    const QString key = measureKey(cluster, font);
    auto& kept = measures();
    if (auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    if (kept.size() >= ClusterPictures::maxMeasured)
        kept.clear();
    ++measured;
    Measure entry;
    entry.layout = std::make_shared<QTextLayout>(cluster, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    entry.layout->setTextOption(option);
    entry.layout->beginLayout();
    QTextLine line = entry.layout->createLine();
    line.setLineWidth(1e6);
    entry.layout->endLayout();
    entry.ascent = line.ascent();
    entry.height = line.height();
    const qreal width = line.naturalTextWidth();
    // The fonts the cluster is drawn from: the line also holds the text
    // font's own, which a line of another writing does not.
    for (const QGlyphRun& run : line.glyphRuns()) {
        entry.reach.ascent = std::max(entry.reach.ascent, run.rawFont().ascent());
        entry.reach.descent = std::max(entry.reach.descent, run.rawFont().descent());
    }

    // Letter spacing is added once to each cluster a font shapes, and a
    // font that merges nothing shapes this one as a single cluster of boxes.
    // Boxes of the least size never make a line taller: its height comes
    // from what the cluster reaches (FittedText).
    QFont boxFont = font;
    boxFont.setStyleStrategy(QFont::NoFontMerging);
    boxFont.setPixelSize(1);
    boxFont.setLetterSpacing(QFont::AbsoluteSpacing, width - QFontMetricsF(boxFont).horizontalAdvance(cluster));
    entry.box.setFont(boxFont, QTextCharFormat::FontPropertiesAll);
    entry.box.setForeground(Qt::transparent);
    return *kept.insert(key, std::move(entry));
}

} // namespace

bool ClusterPictures::isPicture(QStringView cluster) {
    if (cluster.isEmpty())
        return false;
    const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                               ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                               : cluster.at(0).unicode();
    // Pictographs, emoticons, transport, flags' letters and the like; the
    // older symbols and dingbats many emoji are; and any cluster asking for
    // emoji presentation or a keycap.
    if ((first >= 0x1F000 && first <= 0x1FAFF) || (first >= 0x2300 && first <= 0x23FF) ||
        (first >= 0x2600 && first <= 0x27BF) || (first >= 0x2B00 && first <= 0x2BFF))
        return true;
    return cluster.contains(QChar(0xFE0F)) || cluster.contains(QChar(0x20E3));
}

bool ClusterPictures::isFlagLetter(QStringView cluster) {
    return cluster.size() == 2 && cluster.at(0) == QChar(0xD83C) && cluster.at(1) >= QChar(0xDDE6) &&
           cluster.at(1) <= QChar(0xDDFF);
}

const QTextCharFormat& ClusterPictures::box(const QString& cluster, const QFont& font) {
    return measure(cluster, font).box;
}

ClusterPictures::Reach ClusterPictures::reach(const QString& cluster, const QFont& font) {
    return measure(cluster, font).reach;
}

void ClusterPictures::draw(QPainter* painter, const QString& cluster, const QFont& font, const QPointF& at) {
    const Measure& sized = measure(cluster, font);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QColor colour = painter->pen().color();
    const QString key = measureKey(cluster, font) + QChar(0x1F) + QString::number(colour.rgba(), 16) +
                        QChar(0x1F) + QString::number(ratio);
    Pictures& kept = pictures();
    auto found = kept.images.constFind(key);
    if (found == kept.images.constEnd()) {
        ++drawn;
        const QTextLine line = sized.layout->lineAt(0);
        const qreal overhang = std::ceil(sized.height * overhangLines);
        const QSizeF extent(line.naturalTextWidth() + 2 * overhang, sized.height + 2 * overhang);
        QImage image((extent * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter onImage(&image);
            onImage.setPen(colour);
            sized.layout->draw(&onImage, QPointF(overhang, overhang));
        }
        if (kept.bytes + image.sizeInBytes() > maxPictureBytes) {
            kept.images.clear();
            kept.bytes = 0;
        }
        kept.bytes += image.sizeInBytes();
        found = kept.images.insert(key, std::move(image));
    }
    const qreal overhang = std::ceil(sized.height * overhangLines);
    painter->drawImage(at - QPointF(overhang, sized.ascent + overhang), *found);
}

int ClusterPictures::measurings() {
    return measured;
}

int ClusterPictures::drawings() {
    return drawn;
}

int ClusterPictures::measuresKept() {
    return static_cast<int>(measures().size());
}

qsizetype ClusterPictures::pictureBytesKept() {
    return pictures().bytes;
}
