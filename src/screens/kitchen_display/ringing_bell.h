#pragma once

#include <QWidget>

// An orange ringing bell, drawn turned by its angle (radians) about the top
// of its handle, the way a bell swings.
class RingingBell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal angle READ angle WRITE setAngle)
public:
    explicit RingingBell(QWidget* parent = nullptr);

    qreal angle() const { return m_angle; }
    void setAngle(qreal radians);

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_angle = 0;
};
