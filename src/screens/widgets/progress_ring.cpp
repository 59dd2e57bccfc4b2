/*
 * Draws an open ring and turns it by animation. While the widget is shown, the animation writes
 * the current degree into m_angle and asks for a repaint, and paintEvent hands that angle to
 * paintRing, which other painting code can also call.
 */
#include "screens/widgets/progress_ring.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressRing::ProgressRing(int diameter, qreal strokeWidth, QColor color, QWidget* parent)
    : QWidget(parent), m_stroke(strokeWidth), m_color(std::move(color)), m_spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(1000);
    // Minus one loops without end; hideEvent is what stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toInt();
        update();
    });
}

void ProgressRing::paintRing(QPainter& painter, const QRectF& rect, qreal strokeWidth, const QColor& color,
                             int startAngle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // A pen paints half its width on each side of the path, so a stroke of 4 needs an inset of 2
    // to stay inside the rectangle.
    const qreal inset = strokeWidth / 2;
    // QPainter counts sixteenths of a degree, counter-clockwise. The minus sign makes a growing
    // angle turn clockwise: 90 starts the arc at -1440. The span of 270 degrees leaves a quarter
    // open.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset), -startAngle * 16, 270 * 16);
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRing(painter, rect(), m_stroke, m_color, m_angle);
}

void ProgressRing::showEvent(QShowEvent*) {
    m_spin->start();
}

void ProgressRing::hideEvent(QHideEvent*) {
    m_spin->stop();
}
