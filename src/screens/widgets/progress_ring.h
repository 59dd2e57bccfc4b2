#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A turning ring that says "busy".
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 40, qreal strokeWidth = 4, QColor color = QColor(0xFF05549B),
                          QWidget* parent = nullptr);

    // Draws a ring arc at the given angle (degrees) into a rectangle.
    static void paintRing(class QPainter& painter, const QRectF& rect, qreal strokeWidth, const QColor& color,
                          int startAngle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_stroke;
    QColor m_color;
    int m_angle = 0;
    QVariantAnimation* m_spin;
};
