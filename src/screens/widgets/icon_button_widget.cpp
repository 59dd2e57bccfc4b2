#include "screens/widgets/icon_button_widget.h"

#include "screens/widgets/symbols.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 6;
constexpr int kGap = 6;
constexpr int kRadius = 10;

QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont labelFont(QFont font) {
    font.setPointSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

IconButtonWidget::IconButtonWidget(IconButtonOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_animation(new QVariantAnimation(this)),
      m_glow(new QGraphicsDropShadowEffect(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_glow->setBlurRadius(6);
    m_glow->setOffset(0, 0);
    m_glow->setColor(Qt::transparent);
    setGraphicsEffect(m_glow);
    m_animation->setDuration(m_options.animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        QColor glow = m_options.color;
        glow.setAlphaF(0.5 * m_progress);
        m_glow->setColor(glow);
        update();
    });
}

QSize IconButtonWidget::sizeHint() const {
    const QFontMetrics fm(labelFont(font()));
    const int contentHeight = qMax(m_options.iconSize, fm.height());
    return QSize(kPadX * 2 + m_options.iconSize + kGap + fm.horizontalAdvance(m_options.label),
                 kPadY * 2 + contentHeight);
}

void IconButtonWidget::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
    emit hoveredChanged(hovered);
}

void IconButtonWidget::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void IconButtonWidget::leaveEvent(QEvent*) {
    setHovered(false);
}

void IconButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_options.onTap)
        m_options.onTap();
}

void IconButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor rest = m_options.color;
    rest.setAlphaF(0.2);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(chip, mix(rest, m_options.color, m_progress));

    const QColor content = mix(m_options.color, Qt::white, m_progress);
    const int iconTop = (height() - m_options.iconSize) / 2;
    p.drawPixmap(kPadX, iconTop,
                 Symbols::tinted(m_options.icon, content, m_options.iconSize, devicePixelRatioF()));
    p.setFont(labelFont(font()));
    p.setPen(content);
    const QRect textRect(kPadX + m_options.iconSize + kGap, 0,
                         width() - kPadX * 2 - m_options.iconSize - kGap, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_options.label);
}
