/*
 * Two stale flags drive the label, one for the layout and one for the picture made from it. Events
 * only raise them; the work waits until a size or a repaint asks for it, when fitted() lays the
 * text out if needed and picture() draws from that.
 */
#include "screens/kitchen_display/drawn_text_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <utility>

DrawnTextLabel::DrawnTextLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void DrawnTextLabel::setFitted(FittedText fitted) {
    m_fitted = std::move(fitted);
    m_fittedStale = false;
    m_pictureStale = true;
    setText(m_fitted.text());
    updateGeometry();
    update();
}

const FittedText& DrawnTextLabel::fitted() const {
    // A plain setText() raises no flag, so a new text is noticed by comparing it with the one laid
    // out.
    if (m_fittedStale || m_fitted.text() != text()) {
        // Polishing can change the font and raise m_fittedStale through changeEvent(), so the flag
        // is cleared only afterwards.
        ensurePolished();
        m_fitted = FittedText::unwrapped(text(), font());
        m_fittedStale = false;
        m_pictureStale = true;
    }
    return m_fitted;
}

const QPixmap& DrawnTextLabel::picture() const {
    const FittedText& shown = fitted();
    const qreal ratio = devicePixelRatioF();
    if (!m_pictureStale && m_picture.devicePixelRatio() == ratio)
        return m_picture;
    m_pictureStale = false;
    ++m_drawings;
    // At least 1 by 1, since a painter cannot work on a null pixmap.
    m_picture = QPixmap(shown.size().expandedTo(QSize(1, 1)) * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    shown.draw(&painter, QPointF(0, 0));
    return m_picture;
}

QSize DrawnTextLabel::sizeHint() const {
    return fitted().size().grownBy(contentsMargins());
}

void DrawnTextLabel::paintEvent(QPaintEvent*) {
    const QPixmap& shown = picture();
    // Set to its side as a QLabel sets its text.
    const Qt::Alignment side =
        QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    const QRect at = QStyle::alignedRect(Qt::LeftToRight, side, m_fitted.size(), contentsRect());
    QPainter(this).drawPixmap(at.topLeft(), shown);
}

void DrawnTextLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
        // This drops a layout given by setFitted() too: the next use lays the text out unwrapped.
        m_fittedStale = true;
        [[fallthrough]];
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
        m_pictureStale = true;
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
