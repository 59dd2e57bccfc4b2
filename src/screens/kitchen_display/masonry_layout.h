#pragma once

#include <QLayout>

#include <functional>
#include <vector>

// Cards of different heights in a number of equal columns, each placed in
// the column that is shortest at that moment, in order; 15 px between
// cards and from the edges. Only built cards take places, each by its own
// height: a card not built yet has no place.
class MasonryLayout : public QLayout {
public:
    explicit MasonryLayout(QWidget* parent = nullptr);
    ~MasonryLayout() override;

    void setColumnCount(int columns);
    int columnCount() const { return m_columns; }

    static constexpr int gap = 15;

    // The widget at the place of the given index (the ones after it move on).
    void insertWidget(int index, QWidget* widget);
    // Runs after every placement (the cards' places may have moved).
    void setArranged(std::function<void()> arranged) { m_arranged = std::move(arranged); }
    // Where the next card of each column would start when laid out at the
    // given width (the top edge and the gaps counted).
    std::vector<int> columnBottoms(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in the rectangle (only measures unless apply); the
    // height each column reaches.
    std::vector<int> arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_columns = 3;
    std::function<void()> m_arranged;
};
