/*
 * Paints each item straight from the model's roles and keeps no per-item state, so one delegate
 * can serve a whole view.
 */
#include "screens/load_backend_widget/card_delegate.h"

#include "screens/widgets/button_style.h"
#include "state/load_backend_widget/cards/card_list_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int cardHeight = 84;
}

CardDelegate::CardDelegate(int width, QObject* parent) : QStyledItemDelegate(parent), m_width(width) {}

// The index is ignored, so every row has the same size; a view set to uniform item sizes relies on
// that.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(m_width, cardHeight);
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool selected = index.data(CardListModel::SelectedRole).toBool();
    const QColor primary = ButtonStyle::primaryColor();
    // A pen is centred on its path, so the 2.5 pixel border reaches 1.25 pixels outward. The 1.5
    // inset keeps it inside the item.
    const QRectF box = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    QColor tint = primary;
    tint.setAlphaF(0.08);
    painter->fillPath(path, selected ? tint : QColor(Qt::white));
    painter->setPen(selected ? QPen(primary, 2.5) : QPen(QColor(0xFFE0E0E0), 1));
    painter->drawPath(path);

    const QRect text = option.rect.adjusted(8, 8, -8, -8);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(selected ? primary : QColor(Qt::black));
    const QFontMetrics boldMetrics(bold);
    const QString first = boldMetrics.elidedText(index.data(CardListModel::FirstLineRole).toString(),
                                                 Qt::ElideRight, text.width());
    // Each line gets half of the padded height. An item 84 high at y 0 leaves rows 8 to 75, so
    // this line takes 8 to 41 and the second starts at the centre, 41.
    painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignCenter,
                      first);
    painter->setFont(option.font);
    painter->setPen(QColor(0xFF424242));
    const QString second =
        QFontMetrics(option.font)
            .elidedText(index.data(CardListModel::SecondLineRole).toString(), Qt::ElideRight, text.width());
    painter->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignCenter,
                      second);
    // The view uses the same painter for other items, so the font, pen and render hint set above
    // must not leak out.
    painter->restore();
}
