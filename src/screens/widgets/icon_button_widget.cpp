/*
 * Paints an icon-and-label button and animates it between a rest look and a hovered one. Enter and
 * leave events run an animation whose value lands in m_progress, and each step asks for a repaint;
 * painting derives the glow's opacity, the fill and the content colour from that one number. The
 * glow and the tinted icon are costly to make, so they are kept as pixmaps and rebuilt when what
 * they depend on changes.
 */
#include "screens/widgets/icon_button_widget.h"

#include "screens/widgets/symbols.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <vector>

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 6;
constexpr int kGap = 6;
constexpr int kRadius = 10;

// Straight-line blend of all four channels, alpha included: t = 0 gives a, t = 1 gives b.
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

// One pass of a running-sum box blur over each line (rows, or columns when
// `vertical`) of a premultiplied image: each channel alike.
void boxBlur(QImage& image, int radius, bool vertical) {
    const int lines = vertical ? image.width() : image.height();
    const int length = vertical ? image.height() : image.width();
    const int window = 2 * radius + 1;
    // The sums read from this copy, since the blurred pixels are written back over the same line
    // and would otherwise feed into later windows.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb& {
            return reinterpret_cast<QRgb*>(image.scanLine(vertical ? i : l))[vertical ? l : i];
        };
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int i, int sign) {
            // Pixels beyond the ends count as transparent while the divisor stays the full window,
            // so the blur fades out towards the image's edge.
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[static_cast<size_t>(i)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Loads all but the last pixel of the first window; the loop below adds that one. With
        // radius 2, pixels 0 and 1 are summed here, pixel 2 joins at i = 0, and the sum is divided
        // by 5.
        for (int i = -radius; i < radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            add(i + radius, 1);
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(i - radius, -1);
        }
    }
}

} // namespace

IconButtonWidget::IconButtonWidget(IconButtonOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_animation(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(m_options.animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
}

// Padding, icon, gap and label, plus the glow's margin on every side. A label 50 wide with a 20
// pixel icon gives 32 + 20 + 6 + 50 = 108, and 122 with the two margins of 7.
QSize IconButtonWidget::sizeHint() const {
    const QFontMetrics fm(labelFont(font()));
    const int contentHeight = qMax(m_options.iconSize, fm.height());
    return QSize(kPadX * 2 + m_options.iconSize + kGap + fm.horizontalAdvance(m_options.label),
                 kPadY * 2 + contentHeight) +
           QSize(2 * glowMargin, 2 * glowMargin);
}

QRect IconButtonWidget::chipRect() const {
    return rect().adjusted(glowMargin, glowMargin, -glowMargin, -glowMargin);
}

void IconButtonWidget::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starts from the progress reached so far, so a pointer that leaves halfway through turns the
    // fade round without a jump.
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
    // The release comes to the widget that was pressed even when the pointer has moved off it, so
    // letting go outside cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_options.onTap)
        m_options.onTap();
}

void IconButtonWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_glow = QPixmap();
}

const QPixmap& IconButtonWidget::glow() {
    const qreal ratio = devicePixelRatioF();
    if (!m_glow.isNull() && qFuzzyCompare(m_glow.devicePixelRatio(), ratio))
        return m_glow;
    // The chip grown by the spread in the full colour, blurred over the
    // blur's width; drawn at half opacity when fully hovered.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The painter's scope ends before the blur, which writes to the pixels directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(chipRect()).adjusted(-glowSpread, -glowSpread, glowSpread, glowSpread),
                             kRadius + glowSpread, kRadius + glowSpread);
        p.fillPath(shape, m_options.color);
    }
    // Three box passes each way come close to a Gaussian of the blur's width.
    const int radius = qMax(1, qRound(glowBlur * ratio / 3));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, radius, false);
        boxBlur(image, radius, true);
    }
    m_glow = QPixmap::fromImage(std::move(image));
    return m_glow;
}

const QPixmap& IconButtonWidget::tintedIcon(const QColor& colour) {
    if (m_icon.isNull() || m_iconColour != colour.rgba() ||
        !qFuzzyCompare(m_icon.devicePixelRatio(), devicePixelRatioF())) {
        m_icon = Symbols::tinted(m_options.icon, colour, m_options.iconSize, devicePixelRatioF());
        m_iconColour = colour.rgba();
    }
    return m_icon;
}

void IconButtonWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A chip at rest never gets as far as building its glow.
    if (m_progress > 0) {
        p.setOpacity(0.5 * m_progress);
        p.drawPixmap(0, 0, glow());
        p.setOpacity(1);
    }
    const QRect chipArea = chipRect();
    QColor rest = m_options.color;
    // Halfway through the fade an opaque colour is filled at alpha 0.2 + 0.8 * 0.5 = 0.6.
    rest.setAlphaF(0.2);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(chipArea), kRadius, kRadius);
    p.fillPath(chip, mix(rest, m_options.color, m_progress));

    const QColor content = mix(m_options.color, Qt::white, m_progress);
    const int iconTop = chipArea.top() + (chipArea.height() - m_options.iconSize) / 2;
    p.drawPixmap(chipArea.left() + kPadX, iconTop, tintedIcon(content));
    p.setFont(labelFont(font()));
    p.setPen(content);
    const QRect textRect(chipArea.left() + kPadX + m_options.iconSize + kGap, chipArea.top(),
                         chipArea.width() - kPadX * 2 - m_options.iconSize - kGap, chipArea.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_options.label);
}
