/*
 * Lines already broken by text layouts are stacked here into a block of known size, then painted.
 * The constructor does the arithmetic: a first pass gives each line its height and finds the
 * widest, a second shifts right-to-left lines and places the ellipsis. Both write positions into
 * the shared layouts, so draw() only paints: each line's glyphs, then its pictures over their
 * transparent boxes, and the ellipsis last. unwrapped() makes its own lines and hands them to the
 * same constructor.
 */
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

// Each box `line` of `layout` holds, the place of a picture: the only
// formats its layout has, in the text's order.
template <typename Each> void eachBox(const QTextLayout& layout, const QTextLine& line, Each each) {
    const QList<QTextLayout::FormatRange> boxes = layout.formats();
    const int from = line.textStart();
    const int to = from + line.textLength();
    // The search relies on the formats being sorted by start. With boxes starting at 0, 2 and 4, a
    // line of 2 units from 2 gets only the one at 2.
    auto box = std::lower_bound(
        boxes.begin(), boxes.end(), from,
        [](const QTextLayout::FormatRange& range, int start) { return range.start < start; });
    for (; box != boxes.end() && box->start < to; ++box)
        each(*box);
}

} // namespace

// m_cut reads m_lines because `lines` has been moved from. Without lines there is nothing to cut,
// so no ellipsis is measured or drawn.
FittedText::FittedText(QString text, std::vector<Line> lines, bool cut, bool rightToLeft, const QFont& font)
    : m_text(std::move(text)), m_lines(std::move(lines)), m_cut(cut && !m_lines.empty()),
      m_rightToLeft(rightToLeft), m_font(font) {
    const QFontMetricsF metrics(font);
    const qreal ellipsisWidth = m_cut ? metrics.horizontalAdvance(ellipsis) : 0;
    const auto lineAt = [](const Line& line) { return line.layout->lineAt(line.index); };
    // Stacked as a QLabel stacks its lines. A line reaches as far above and
    // below its baseline as it would laid out plainly, where every line of a
    // run of one writing (to a line break) reaches as far as the fonts any
    // of the run is drawn from: the run's text, the fonts of its pictures
    // and, for a run of the Latin script or none, the text font. Emoji take
    // the writing of the text before them; a box reaches no further than
    // any text.
    struct Run {
        int end = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };
    std::vector<Run> runs;
    const QTextLayout* runsOf = nullptr;
    const auto findRuns = [&](const QTextLayout& layout) {
        runs.clear();
        runsOf = &layout;
        const QString text = layout.text();
        const QList<QTextLayout::FormatRange> boxes = layout.formats();
        auto box = boxes.begin();
        QChar::Script last = QChar::Script_Common;
        Run run;
        for (int at = 0; at < text.size();) {
            // A box is met only when the walk lands exactly on its start, so boxes must not
            // overlap or begin inside a surrogate pair.
            if (box != boxes.end() && box->start == at) {
                const auto reach = ClusterPictures::reach(text.mid(box->start, box->length), font);
                const bool latin = last == QChar::Script_Common || last == QChar::Script_Latin;
                run.ascent = std::max({run.ascent, reach.ascent, latin ? metrics.ascent() : 0});
                run.descent = std::max({run.descent, reach.descent, latin ? metrics.descent() : 0});
                at += std::max(box->length, 1);
                ++box;
                continue;
            }
            char32_t point = text.at(at).unicode();
            int units = 1;
            if (QChar::isHighSurrogate(point) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
                point = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
                units = 2;
            }
            const QChar::Script script = QChar::script(point);
            const bool strong = script != QChar::Script_Common && script != QChar::Script_Inherited;
            if (point == QChar::LineSeparator) {
                // Ends its line and its run.
                run.end = at + units;
                runs.push_back(run);
                run = Run();
                at += units;
                continue;
            }
            // Spaces and ASCII digits do not end a run. `last` starts as Common, so "Hi" first
            // pushes an empty run ending at 0, which the search below passes over, then one ending
            // at 2.
            if (strong && script != last) {
                run.end = at;
                runs.push_back(run);
                run = Run();
            }
            if (strong)
                last = script;
            at += units;
        }
        run.end = static_cast<int>(text.size());
        runs.push_back(run);
    };
    qreal width = 0;
    qreal height = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& laid = m_lines[i];
        QTextLine line = lineAt(laid);
        if (laid.layout.get() != runsOf)
            findRuns(*laid.layout);
        qreal ascent = line.ascent();
        qreal descent = line.descent();
        const int from = line.textStart();
        const int to = from + line.textLength();
        // Finds the first run ending past the line's start. With runs ending at 5, 12 and 20, a
        // line from 4 up to 10 takes the first two, each with its full reach.
        auto run = std::upper_bound(runs.begin(), runs.end(), from,
                                    [](int at, const Run& each) { return at < each.end; });
        for (int start = run == runs.begin() ? 0 : std::prev(run)->end; run != runs.end() && start < to;
             start = run->end, ++run) {
            ascent = std::max(ascent, run->ascent);
            descent = std::max(descent, run->descent);
        }
        const qreal top = std::ceil(height + metrics.leading());
        // The position is the line's top, so it is lowered by what the runs add to the ascent.
        // With top 20, own ascent 10 and run ascent 14, y is 24 and the baseline 34.
        line.setPosition(QPointF(0, top + ascent - line.ascent()));
        height = top + std::ceil(ascent + descent);
        m_bottoms.push_back(static_cast<int>(height));
        const qreal extra = i + 1 == m_lines.size() ? ellipsisWidth : 0;
        width = std::max(width, line.naturalTextWidth() + extra);
    }
    // The block's width is known only after the first pass. With width 200, a last line of 150 and
    // an ellipsis of 12, the ellipsis goes at 150, or for right-to-left text at 38 with the line
    // at 50.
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

int FittedText::linesWithin(int height) const {
    // Counts the bottoms not past `height`: 20, 40 and 60 give 2 for height 40 and 1 for 39.
    return static_cast<int>(std::upper_bound(m_bottoms.begin(), m_bottoms.end(), height) - m_bottoms.begin());
}

FittedText FittedText::unwrapped(const QString& text, const QFont& font) {
    QString laid = text;
    // QTextLayout breaks at a line separator, not at a newline.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(laid, font);
    const bool rightToLeft = laid.isRightToLeft();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Keeps right-to-left lines at the left of their huge width; the constructor moves them by the
    // block's real width.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    std::vector<Line> lines;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(1e6);
        lines.push_back({layout, line.lineNumber()});
    }
    layout->endLayout();
    // Keeps the caller's text, newlines included: DrawnTextLabel compares it with text() and would
    // otherwise lay it out again at each use.
    return FittedText(text, std::move(lines), false, rightToLeft, font);
}

void FittedText::draw(QPainter* painter, const QPointF& at) const {
    for (const Line& line : m_lines) {
        const QTextLine shown = line.layout->lineAt(line.index);
        shown.draw(painter, at);
        eachBox(*line.layout, shown, [&](const QTextLayout::FormatRange& box) {
            // A cluster may have several box glyphs, in either direction, so its picture starts at
            // the leftmost. Without glyphs nothing is drawn.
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
        });
    }
    if (m_cut) {
        painter->save();
        painter->setFont(m_font);
        painter->drawText(at + QPointF(m_ellipsisX, m_ellipsisY), ellipsis);
        painter->restore();
    }
}
