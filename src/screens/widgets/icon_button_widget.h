#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>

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
// lit by a glow while the pointer is over it. The glow is painted by the chip
// itself, in a margin kept around it, so a screen of many chips pays for no
// effect of its own per chip and nothing at rest.
class IconButtonWidget : public QWidget {
    Q_OBJECT
public:
    explicit IconButtonWidget(IconButtonOptions options, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 fully hovered (between while the change is animated).
    qreal hoverProgress() const { return m_progress; }
    const QIcon& icon() const { return m_options.icon; }
    // The chip within the widget: the rest is the glow's margin.
    QRect chipRect() const;

    static constexpr int glowSpread = 1;
    static constexpr int glowBlur = 6;
    static constexpr int glowMargin = glowSpread + glowBlur;

    QSize sizeHint() const override;

signals:
    void hoveredChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);
    const QPixmap& glow();
    const QPixmap& tintedIcon(const QColor& colour);

    IconButtonOptions m_options;
    bool m_hovered = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
    // Made when first needed and kept: the glow for this size, and the icon
    // in the colour last drawn (the same one at rest and fully hovered).
    QPixmap m_glow;
    QPixmap m_icon;
    QRgb m_iconColour = 0;
};
