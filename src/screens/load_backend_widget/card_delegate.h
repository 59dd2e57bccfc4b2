#pragma once

#include <QStyledItemDelegate>

// Draws a CardListModel row as a small card of a fixed width: a bold centred
// first line over a plain second line; the selected card gets a coloured
// border and tint.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardDelegate(int width, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_width;
};
