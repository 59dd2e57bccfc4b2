#include "screens/kitchen_display/fitted_text.h"

#include "screens/kitchen_display/cluster_pictures.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString ellipsis(QChar(0x2026));

} // namespace

FittedText::FittedText(QString text, std::vector<Line> lines, bool cut, bool rightToLeft, const QFont& font)
    : m_text(std::move(text)), m_lines(std::move(lines)), m_cut(cut && !m_lines.empty()),
      m_rightToLeft(rightToLeft), m_font(font) {
    const QFontMetricsF metrics(font);
    const qreal ellipsisWidth = m_cut ? metrics.horizontalAdvance(ellipsis) : 0;
    const auto lineAt = [](const Line& line) { return line.layout->lineAt(line.index); };
    // Stacked as a QLabel stacks its lines.
    qreal width = 0;
    qreal height = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        QTextLine line = lineAt(m_lines[i]);
        height = std::ceil(height + metrics.leading());
        line.setPosition(QPointF(0, height));
        height += line.height();
        const qreal extra = i + 1 == m_lines.size() ? ellipsisWidth : 0;
        width = std::max(width, line.naturalTextWidth() + extra);
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        QTextLine line = lineAt(m_lines[i]);
        const qreal natural = line.naturalTextWidth();
        const qreal y = line.position().y();
        if (m_rightToLeft)
            line.setPosition(QPointF(width - natural, y));
        if (m_cut && i + 1 == m_lines.size()) {
            m_ellipsisX = m_rightToLeft ? width - natural - ellipsisWidth : natural;
            m_ellipsisY = y + line.ascent();
        }
    }
    m_size = QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

FittedText FittedText::unwrapped(const QString& text, const QFont& font) {
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(laid, font);
    const bool rightToLeft = laid.isRightToLeft();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    std::vector<Line> lines;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(1e6);
        lines.push_back({layout, line.lineNumber()});
    }
    layout->endLayout();
    return FittedText(text, std::move(lines), false, rightToLeft, font);
}

void FittedText::draw(QPainter* painter, const QPointF& at) const {
    for (const Line& line : m_lines) {
        const QTextLine shown = line.layout->lineAt(line.index);
        shown.draw(painter, at);
        // The line's boxes, each the place of a picture: the only formats
        // its layout has.
        const int from = shown.textStart();
        const int to = from + shown.textLength();
        for (const QTextLayout::FormatRange& box : line.layout->formats()) {
            if (box.start < from || box.start >= to)
                continue;
            qreal left = std::numeric_limits<qreal>::max();
            qreal baseline = 0;
            for (const QGlyphRun& run : shown.glyphRuns(box.start, box.length)) {
                for (const QPointF& glyph : run.positions()) {
                    left = std::min(left, glyph.x());
                    baseline = glyph.y();
                }
            }
            if (left != std::numeric_limits<qreal>::max())
                ClusterPictures::draw(painter, line.layout->text().mid(box.start, box.length), m_font,
                                      at + QPointF(left, baseline));
        }
    }
    if (m_cut) {
        painter->save();
        painter->setFont(m_font);
        painter->drawText(at + QPointF(m_ellipsisX, m_ellipsisY), ellipsis);
        painter->restore();
    }
}
