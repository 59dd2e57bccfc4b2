#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

struct IconButtonOptions {
    QIcon icon;
    QColor color;
    QString label;
    std::function<void()> onTap;
    int iconSize = 20;
    int animationMs = 200;
};

// An icon-and-label chip: lightly tinted at rest, filled with its colour and
// lit by a glow while the pointer is over it.
class IconButtonWidget : public QWidget {
    Q_OBJECT
public:
    explicit IconButtonWidget(IconButtonOptions options, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 fully hovered (between while the change is animated).
    qreal hoverProgress() const { return m_progress; }

    QSize sizeHint() const override;

signals:
    void hoveredChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    IconButtonOptions m_options;
    bool m_hovered = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
    QGraphicsDropShadowEffect* m_glow;
};
