/*
 * Keeps a single angle and paints the bell afresh from it: setAngle() stores the value and
 * schedules a repaint, and paintEvent() places the shapes as fractions of the widget's current
 * size.
 */
#include "screens/kitchen_display/ringing_bell.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

RingingBell::RingingBell(QWidget* parent) : QWidget(parent) {
    setObjectName("Bell");
    setFixedSize(sizeHint());
}

void RingingBell::setAngle(qreal radians) {
    m_angle = radians;
    update();
}

void RingingBell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange("#FF9800");
    const qreal w = width();
    const qreal h = height();
    // The sound marks stay still beside the swinging bell.
    painter.setPen(QPen(orange, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // runs from 120 to 240 degrees and bulges left; the next runs from -60 to 60 and bulges right.
    painter.drawArc(QRectF(w * 0.04, h * 0.18, w * 0.2, h * 0.4), 120 * 16, 120 * 16);
    painter.drawArc(QRectF(w * 0.76, h * 0.18, w * 0.2, h * 0.4), -60 * 16, 120 * 16);

    // Moving the origin before rotating makes the handle the pivot, at (24, 5.76) for a 48 by 48
    // widget. Whatever is drawn from here on swings.
    painter.translate(w / 2, h * 0.12);
    painter.rotate(m_angle * 180 / std::numbers::pi);
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    // Handle, body flaring to the rim, and the clapper under it.
    painter.drawEllipse(QPointF(0, 0), w * 0.06, w * 0.06);
    QPainterPath body;
    body.moveTo(-w * 0.3, h * 0.6);
    body.cubicTo(-w * 0.22, h * 0.5, -w * 0.26, h * 0.06, 0, h * 0.05);
    body.cubicTo(w * 0.26, h * 0.06, w * 0.22, h * 0.5, w * 0.3, h * 0.6);
    body.closeSubpath();
    painter.drawPath(body);
    painter.drawEllipse(QPointF(0, h * 0.68), w * 0.08, w * 0.08);
}
