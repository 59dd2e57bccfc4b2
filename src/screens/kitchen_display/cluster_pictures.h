#pragma once

#include <QFont>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>

class QPainter;
class QPointF;

// Colour emoji and the pictographs like them, each grapheme cluster drawn
// once for each font, colour and pixel ratio, and laid out as boxes of its
// width. The colour emoji font's glyphs are pictures that are unpacked
// again at every layout and every drawing (a good part of a millisecond
// each), so a card of them cost tens of milliseconds each time; a text
// laid out with these boxes costs what plain text does, and its pictures
// are copied into place. Pictures are told apart by their code points; one
// drawn by a plain font this way looks as it would anyway. For the window's
// thread only.
class ClusterPictures {
public:
    // Whether `cluster`, one grapheme cluster, is laid out as a box and
    // drawn from its picture.
    static bool isPicture(QStringView cluster);
    // Whether `cluster` is one flag letter (regional indicator): two in a
    // row are one flag, drawn as one picture, even where a grapheme finder
    // counts them as two clusters.
    static bool isFlagLetter(QStringView cluster);
    // The format that lays `cluster` out in `font` as wide as it is drawn:
    // the font's own missing-glyph boxes, nothing merged from another font,
    // spaced out to the cluster's width, drawn in no colour and at the
    // least size.
    static const QTextCharFormat& box(const QString& cluster, const QFont& font);
    // How far the fonts `cluster` in `font` is drawn from reach above and
    // below the baseline. A line laid out plainly reaches as far as the
    // fonts of its clusters and, for text of the Latin script or none, the
    // text font; a box reaches no further than any text (FittedText).
    struct Reach {
        qreal ascent = 0;
        qreal descent = 0;
    };
    static Reach reach(const QString& cluster, const QFont& font);
    // `cluster` drawn in `font` in the painter's pen, the left of its
    // advance and its baseline at `at`.
    static void draw(QPainter* painter, const QString& cluster, const QFont& font, const QPointF& at);

    // What is kept, each bounded: texts of a hostile network can send new
    // clusters without end, and a cache that outgrows its bound starts
    // over.
    static constexpr int maxMeasured = 4096;
    static constexpr qsizetype maxPictureBytes = 16 * 1024 * 1024;
    // Clusters measured and pictures drawn since the process started.
    static int measurings();
    static int drawings();
    // What is kept now.
    static int measuresKept();
    static qsizetype pictureBytesKept();
};
