/*
 * Supplies icons in three ways: drawn from strokes, taken from the application's style, or
 * recoloured from an existing icon. Drawn symbols go through drawSymbol onto a transparent pixmap
 * at the size asked for. Style icons are kept in a map shared by later calls, while drawn and
 * tinted ones are made anew on each call.
 */
#include "screens/widgets/symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>

namespace {

// Coordinates are fractions of the side s, so a symbol scales to whatever size is asked for. The
// colour comes from the pen the painter already has; only width and line ends are replaced here.
void drawSymbol(QPainter& p, Symbol symbol, qreal s) {
    // A side of 48 gives a stroke of 4.
    const qreal w = s / 12.0; // stroke width
    p.setPen(QPen(p.pen().color(), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case Symbol::person:
        p.drawEllipse(QRectF(s * 0.35, s * 0.12, s * 0.30, s * 0.30));
        // Half an ellipse, from 0 to 180 degrees, makes the shoulders. Its rectangle reaches down
        // to 1.20, past the edge, but the upper half ends at 0.85.
        p.drawArc(QRectF(s * 0.18, s * 0.50, s * 0.64, s * 0.70), 0, 180 * 16);
        break;
    case Symbol::lock:
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.43), w, w);
        // The rectangle's middle is 0.15 + 0.30 = 0.45, so both ends of the shackle meet the top
        // of the body.
        p.drawArc(QRectF(s * 0.32, s * 0.15, s * 0.36, s * 0.6), 0, 180 * 16);
        p.drawPoint(QPointF(s * 0.5, s * 0.66));
        break;
    case Symbol::openLock:
        // The shackle swung up and open on its right.
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.43), w, w);
        p.drawArc(QRectF(s * 0.32, s * 0.08, s * 0.36, s * 0.5), 0, 180 * 16);
        // The raised arc ends at 0.08 + 0.25 = 0.33, so this line joins its left end to the body
        // at 0.45 and the right end stays free.
        p.drawLine(QPointF(s * 0.32, s * 0.33), QPointF(s * 0.32, s * 0.45));
        p.drawPoint(QPointF(s * 0.5, s * 0.66));
        break;
    case Symbol::receipt: {
        // A slip with a torn foot and three printed lines.
        QPainterPath slip;
        slip.moveTo(s * 0.25, s * 0.1);
        slip.lineTo(s * 0.75, s * 0.1);
        slip.lineTo(s * 0.75, s * 0.88);
        // Walks the foot from right to left in four steps of 0.125, each with a halfway point. The
        // heights alternate between 0.8 and 0.88: the first step goes to (0.6875, 0.8) and (0.625,
        // 0.88), and the last ends at (0.25, 0.8), on the left edge, from where the path closes
        // upwards.
        for (int i = 0; i < 4; ++i) {
            const qreal x = s * (0.75 - 0.125 * (i + 1));
            slip.lineTo(x + s * 0.0625, s * (i % 2 == 0 ? 0.8 : 0.88));
            slip.lineTo(x, s * (i % 2 == 0 ? 0.88 : 0.8));
        }
        slip.closeSubpath();
        p.drawPath(slip);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.35, s * (0.28 + 0.14 * i)), QPointF(s * 0.65, s * (0.28 + 0.14 * i)));
        break;
    }
    case Symbol::gear: {
        const QPointF c(s / 2, s / 2);
        // Eight teeth, 45 degrees apart, each running from the rim at radius 0.28 out to 0.42.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.28,
                       c + QPointF(std::cos(a), std::sin(a)) * s * 0.42);
        }
        p.drawEllipse(c, s * 0.28, s * 0.28);
        p.drawEllipse(c, s * 0.1, s * 0.1);
        break;
    }
    case Symbol::verifiedUser: {
        // A shield with a check mark.
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.08);
        shield.lineTo(s * 0.85, s * 0.22);
        shield.quadTo(s * 0.85, s * 0.72, s * 0.5, s * 0.92);
        shield.quadTo(s * 0.15, s * 0.72, s * 0.15, s * 0.22);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(s * 0.33, s * 0.5), QPointF(s * 0.46, s * 0.63));
        p.drawLine(QPointF(s * 0.46, s * 0.63), QPointF(s * 0.68, s * 0.38));
        break;
    }
    case Symbol::plus:
        p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
        p.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        break;
    case Symbol::eye:
    case Symbol::eyeOff: {
        QPainterPath eye;
        eye.moveTo(s * 0.08, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.1, s * 0.92, s * 0.5);
        eye.quadTo(s * 0.5, s * 0.9, s * 0.08, s * 0.5);
        p.drawPath(eye);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.12, s * 0.12);
        if (symbol == Symbol::eyeOff)
            p.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
        break;
    }
    }
}

} // namespace

namespace Symbols {

QIcon icon(Symbol symbol, const QColor& color, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Must come before drawSymbol, which reads its colour from this pen.
    p.setPen(color);
    drawSymbol(p, symbol, side);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

QIcon standard(QStyle::StandardPixmap which) {
    // Emptied with the application, as icons must not outlive it.
    static std::map<QStyle::StandardPixmap, QIcon>* icons = [] {
        auto* made = new std::map<QStyle::StandardPixmap, QIcon>();
        qAddPostRoutine([] { icons->clear(); });
        return made;
    }();
    auto found = icons->find(which);
    // The style is asked only when the map has no entry, so a stored icon keeps the look of the
    // style in force at that moment.
    if (found == icons->end())
        found = icons->emplace(which, QApplication::style()->standardIcon(which)).first;
    return found->second;
}

QPixmap tinted(const QIcon& icon, const QColor& color, int side, qreal devicePixelRatio) {
    QPixmap pixmap = icon.pixmap(QSize(side, side), devicePixelRatio);
    QPainter p(&pixmap);
    // SourceIn paints the colour only as strongly as the pixmap is already opaque: clear pixels
    // stay clear and soft edges stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // This rectangle is in device pixels. At a ratio of 2 it is larger than the painter's logical
    // area, and the surplus is clipped.
    p.fillRect(pixmap.rect(), color);
    p.end();
    return pixmap;
}

} // namespace Symbols
