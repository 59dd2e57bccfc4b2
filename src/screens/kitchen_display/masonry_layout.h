#pragma once

#include <QLayout>

#include <functional>
#include <vector>

// Cards of different heights in a number of equal columns, each placed in
// the column that is shortest at that moment, in order; 15 px between
// cards and from the edges. A place may be held by a reserved item of a
// guessed height until its card is built.
class MasonryLayout : public QLayout {
public:
    explicit MasonryLayout(QWidget* parent = nullptr);
    ~MasonryLayout() override;

    void setColumnCount(int columns);
    int columnCount() const { return m_columns; }

    static constexpr int gap = 15;

    // A place of the given height with no widget yet.
    void addReserved(int height);
    bool isReserved(int index) const;
    // Puts the widget at the place of the item at index; the item that held
    // it is the caller's.
    QLayoutItem* replaceAt(int index, QWidget* widget);
    // Runs after every placement (the cards' places may have moved).
    void setArranged(std::function<void()> arranged) { m_arranged = std::move(arranged); }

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
    // Lays the items out in the rectangle (only measures unless apply); the height used.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_columns = 3;
    std::function<void()> m_arranged;
};
