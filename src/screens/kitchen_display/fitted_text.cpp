#include "screens/kitchen_display/fitted_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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
    for (const Line& line : m_lines)
        line.layout->lineAt(line.index).draw(painter, at);
    if (m_cut) {
        painter->save();
        painter->setFont(m_font);
        painter->drawText(at + QPointF(m_ellipsisX, m_ellipsisY), ellipsis);
        painter->restore();
    }
}
