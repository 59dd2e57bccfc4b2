#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPointF;
class QTextLayout;

// A text as lines laid out once and drawn from that layout: drawing it lays
// nothing out again. Lines of one direction, the text's own; right-to-left
// lines are set to the right, "…" at their left. Where a layout sets a
// cluster as a box (its only formats), the cluster's picture is drawn over
// it (ClusterPictures), and the line is as tall as the cluster makes a line
// laid out plainly.
class FittedText {
public:
    // One line: the layout it was laid out in and its index there.
    struct Line {
        std::shared_ptr<QTextLayout> layout;
        int index = 0;
    };

    FittedText() = default;
    // `lines` stacked as laid out, "…" after the last when `cut`; `text` is
    // what they show.
    FittedText(QString text, std::vector<Line> lines, bool cut, bool rightToLeft, const QFont& font);
    // `text` as it is, its own line breaks its lines, no wrapping.
    static FittedText unwrapped(const QString& text, const QFont& font);

    // The lines joined by "\n", the last ending with "…" when cut.
    const QString& text() const { return m_text; }
    // The lines' extent, "…" included.
    QSize size() const { return m_size; }
    // How many of its lines, from the first, end within `height` pixels.
    int linesWithin(int height) const;
    // With its top left at `at`, in the painter's pen.
    void draw(QPainter* painter, const QPointF& at) const;

private:
    QString m_text;
    std::vector<Line> m_lines;
    bool m_cut = false;
    bool m_rightToLeft = false;
    QFont m_font;
    QSize m_size;
    // Where each line ends, from the top.
    std::vector<int> m_bottoms;
    qreal m_ellipsisX = 0;
    qreal m_ellipsisY = 0;
};
