/*
 * Places each item in the column that is shortest so far, all columns being equally wide.
 * Measuring and placing share one walk over the items, so the height given for a width is the
 * height filled later, as long as the items keep their own heights. The layout owns its item
 * objects, while the widgets belong to their parent widget.
 */
#include "screens/kitchen_display/masonry_layout.h"

#include <QWidget>

#include <algorithm>

MasonryLayout::MasonryLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(gap, gap, gap, gap);
}

MasonryLayout::~MasonryLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MasonryLayout::setColumnCount(int columns) {
    // At least one column: arrange() divides by this count, and heightForWidth() takes the largest
    // of the bottoms.
    m_columns = std::max(1, columns);
    invalidate();
}

void MasonryLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
}

void MasonryLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    const auto at = std::clamp(index, 0, count());
    m_items.insert(m_items.begin() + at, new QWidgetItemV2(widget));
    invalidate();
}

QLayoutItem* MasonryLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* MasonryLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize MasonryLayout::sizeHint() const {
    return minimumSize();
}

QSize MasonryLayout::minimumSize() const {
    return QSize(2 * gap + m_columns * 50 + (m_columns - 1) * gap, 2 * gap);
}

std::vector<int> MasonryLayout::columnBottoms(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

int MasonryLayout::heightForWidth(int width) const {
    const std::vector<int> bottoms = columnBottoms(width);
    const int tallest = *std::max_element(bottoms.begin(), bottoms.end());
    // Each card leaves a gap below it, which serves as the bottom edge. With no card the bottoms
    // stay at 15, so another 15 is added, 30 in all.
    return tallest + (tallest > gap ? 0 : gap);
}

void MasonryLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
    if (m_arranged)
        m_arranged();
}

std::vector<int> MasonryLayout::arrange(const QRect& rect, bool apply) const {
    // A width of 960 with 3 columns gives (960 - 30 - 30) / 3 = 300, so the columns start at 15,
    // 330 and 645.
    const int columnWidth = std::max(1, (rect.width() - 2 * gap - (m_columns - 1) * gap) / m_columns);
    // Each column's next free top, below the edge.
    std::vector<int> tops(static_cast<size_t>(m_columns), gap);
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // On a tie the leftmost column wins, so the first cards fill the columns from left to
        // right.
        const auto shortest = std::min_element(tops.begin(), tops.end());
        const int column = static_cast<int>(shortest - tops.begin());
        const int height =
            item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
        if (apply)
            item->setGeometry(QRect(rect.x() + gap + column * (columnWidth + gap), rect.y() + *shortest,
                                    columnWidth, height));
        *shortest += height + gap;
    }
    return tops;
}
