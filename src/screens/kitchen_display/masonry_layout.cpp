#include "screens/kitchen_display/masonry_layout.h"

#include <QWidget>

#include <algorithm>

namespace {

// A card's place before the card is built: a height and nothing to draw.
class ReservedItem : public QLayoutItem {
public:
    explicit ReservedItem(int height) : m_height(height) {}
    QSize sizeHint() const override { return QSize(0, m_height); }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, m_height); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return false; }

private:
    int m_height;
    QRect m_rect;
};

} // namespace

MasonryLayout::MasonryLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(gap, gap, gap, gap);
}

MasonryLayout::~MasonryLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MasonryLayout::setColumnCount(int columns) {
    m_columns = std::max(1, columns);
    invalidate();
}

void MasonryLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
}

void MasonryLayout::addReserved(int height) {
    m_items.push_back(new ReservedItem(height));
    invalidate();
}

bool MasonryLayout::isReserved(int index) const {
    return dynamic_cast<ReservedItem*>(itemAt(index)) != nullptr;
}

QLayoutItem* MasonryLayout::replaceAt(int index, QWidget* widget) {
    if (index < 0 || index >= count())
        return nullptr;
    addChildWidget(widget);
    QLayoutItem* old = m_items[static_cast<size_t>(index)];
    m_items[static_cast<size_t>(index)] = new QWidgetItemV2(widget);
    invalidate();
    return old;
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

int MasonryLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void MasonryLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
    if (m_arranged)
        m_arranged();
}

int MasonryLayout::arrange(const QRect& rect, bool apply) const {
    const int columnWidth = std::max(1, (rect.width() - 2 * gap - (m_columns - 1) * gap) / m_columns);
    std::vector<int> heights(static_cast<size_t>(m_columns), 0);
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const auto shortest = std::min_element(heights.begin(), heights.end());
        const int column = static_cast<int>(shortest - heights.begin());
        const int height =
            item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
        if (apply)
            item->setGeometry(QRect(rect.x() + gap + column * (columnWidth + gap), rect.y() + gap + *shortest,
                                    columnWidth, height));
        *shortest += height + gap;
    }
    const int tallest = *std::max_element(heights.begin(), heights.end());
    return 2 * gap + std::max(0, tallest - gap);
}
