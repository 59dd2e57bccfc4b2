/*
 * Lays a tinted child widget over a window and hangs a blur effect on each sibling widget that has
 * no effect yet. Of two veils, the first therefore owns the blur and the second adds only its
 * tint, until the first goes and hands the blurring on. An event filter on the window keeps size
 * and stacking right.
 */
#include "screens/widgets/blurred_backdrop.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

BlurredBackdrop::BlurredBackdrop(QWidget* window, qreal sigma, qreal tint)
    : QWidget(window), m_blurRadius(blurRadiusFor(sigma)),
      m_tint(0, 0, 0, static_cast<int>(std::lround(tint * 255))) {
    setGeometry(window->rect());
    window->installEventFilter(this);
    blurBeneath();
    show();
    raise();
}

// The effects must come off before the other veils look, since blurBeneath skips a widget that
// still has one. The guarded pointers leave out widgets deleted in the meantime.
BlurredBackdrop::~BlurredBackdrop() {
    for (const QPointer<QWidget>& widget : m_blurred)
        if (widget)
            widget->setGraphicsEffect(nullptr);
    // A veil still over the window takes over the blur this one drew.
    if (QWidget* window = parentWidget())
        for (QObject* child : window->children())
            if (auto* other = qobject_cast<BlurredBackdrop*>(child); other && other != this)
                other->blurBeneath();
}

void BlurredBackdrop::blurBeneath() {
    for (QObject* child : parentWidget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == this || widget->isWindow() || qobject_cast<BlurredBackdrop*>(widget) ||
            widget->graphicsEffect())
            continue;
        auto* blur = new QGraphicsBlurEffect(widget);
        blur->setBlurRadius(m_blurRadius);
        widget->setGraphicsEffect(blur);
        m_blurred.emplace_back(widget);
    }
}

void BlurredBackdrop::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_tint);
}

void BlurredBackdrop::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void BlurredBackdrop::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

bool BlurredBackdrop::eventFilter(QObject* watched, QEvent* event) {
    // The raise waits for the event loop because ChildAdded can arrive while the new child is
    // still being constructed.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QWidget::eventFilter(watched, event);
}
