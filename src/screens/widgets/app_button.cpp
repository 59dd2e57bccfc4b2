/*
 * Implements a button with two ways of drawing: the text styles go through a style sheet built by
 * applyLook, the floating style is painted by hand in paintEvent. A click passes the loading check
 * and the press guard in handlePress, which turns the loading look on, runs the action and sets a
 * timer to turn the look off. Changes of type and loading state go through applyLook, so both
 * drawings follow the same options.
 */
#include "screens/widgets/app_button.h"
#include "screens/widgets/button_text.h"

#include "helpers/clock.h"
#include "helpers/log.h"
#include "helpers/timers.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/symbols.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

} // namespace

AppButton::AppButton(AppButtonOptions options, QWidget* parent)
    : QPushButton(parent), m_options(std::move(options)) {
    ButtonText::set(this, m_options.label);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &AppButton::handlePress);

    const ButtonColors c = colors();
    const ButtonMeasures m = measures();
    auto* shadow = new QGraphicsDropShadowEffect(this);
    if (isFloating()) {
        setFixedSize(m.height, m.height);
        // The floating style paints no text, so the label is offered as a tooltip.
        setToolTip(m_options.label);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(withAlpha(Qt::black, 0.3));
    } else {
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        shadow->setColor(withAlpha(c.background, 0.3));
        // An outlined button has a transparent background, so the shadow would be cast by its text
        // and border instead of a filled shape.
        shadow->setEnabled(!ButtonStyle::isOutlined(m_options.style));
        setSizePolicy(m_options.width == WidthOption::full ? QSizePolicy::Expanding : QSizePolicy::Minimum,
                      QSizePolicy::Fixed);
    }
    setGraphicsEffect(shadow);
    applyLook();
}

// A negative option selects the program's guard. Zero switches the time check off, since no gap is
// below it; presses during loading are still ignored.
int AppButton::debounceMs() const {
    return m_options.pressDebounceMs >= 0 ? m_options.pressDebounceMs : Timers::durations().pressGuardMs;
}

void AppButton::handlePress() {
    if (m_loading)
        return;
    const DateTime now = Clock::localNow();
    if (m_lastAccepted) {
        // A wall clock set back (daylight saving, a correction) must not lock
        // the button until it catches up again.
        const std::int64_t gap = now.microsSinceEpoch() - m_lastAccepted->microsSinceEpoch();
        // The gap is in microseconds and the guard in milliseconds: with a guard of 300, a press
        // 200 ms after the last has a gap of 200000, below 300000, and is dropped.
        if (gap >= 0 && gap < debounceMs() * 1000LL)
            return;
    }
    // Recorded before the action runs, so a press whose action throws also starts the guard, and a
    // retry has to wait for it.
    m_lastAccepted = now;
    // Loading is set before the action, so a press that arrives while the action runs a nested
    // event loop is ignored.
    setLoading(true);
    try {
        if (m_options.onPressed)
            m_options.onPressed();
    } catch (const std::exception& e) {
        setLoading(false);
        Log::line(std::string("❌ ") + e.what());
        emit actionFailed(QString::fromUtf8(e.what()));
        return;
    }
    // The look ends after a fixed time counted from the action's return; it does not tell whether
    // work the action started has finished.
    Timers::singleShot(Timers::durations().buttonLoadingMs, this, [this] { setLoading(false); });
}

void AppButton::setType(ButtonType type) {
    if (m_options.type == type)
        return;
    m_options.type = type;
    applyLook();
}

void AppButton::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    // The floating style is disabled while loading; the text button stays
    // enabled and its press handling ignores presses instead.
    if (isFloating())
        setEnabled(!loading);
    applyLook();
}

// During loading a text button only stores the new label; applyLook puts it up when loading ends.
void AppButton::setLabel(const QString& label) {
    m_options.label = label;
    if (isFloating())
        setToolTip(label);
    else if (!m_loading)
        ButtonText::set(this, label);
    updateGeometry();
}

void AppButton::applyLook() {
    if (isFloating()) {
        update();
        return;
    }
    const ButtonColors c = colors();
    const ButtonMeasures m = measures();
    const bool outlined = ButtonStyle::isOutlined(m_options.style);
    // A radius past half the height would be dropped by the style sheet; a
    // pill shape is what it means.
    const int radius = qMin(ButtonStyle::cornerRadius(m_options.style), m.height / 2);
    // While loading the label is a gap of 8 followed by the loading label.
    const int leftPadding = m_loading ? 28 : 20;
    ButtonText::set(this, m_loading ? m_options.loadingLabel : m_options.label);
    const QString background = outlined ? QStringLiteral("transparent") : rgba(c.background);
    const QString border =
        outlined ? QStringLiteral("2px solid %1").arg(rgba(c.background)) : QStringLiteral("none");
    // A style sheet's min-width covers the content without padding, so the 40 pixels of normal
    // side padding are taken off: a width of 120 gives 80 plus 20 on each side. Equal minimum and
    // maximum heights fix the height.
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: %3; border-radius: %4px;"
                       " padding: 0px 20px 0px %5px; min-height: %6px; max-height: %6px; min-width: %7px;"
                       " font-size: %8px; font-weight: bold; }")
            .arg(background, rgba(c.label), border)
            .arg(radius)
            .arg(leftPadding)
            .arg(m.height)
            .arg(qMax(0, m.width - 40))
            .arg(m.fontSize));
    updateGeometry();
}

// The label can widen a text button beyond its preset width, but the height comes from the preset
// alone.
QSize AppButton::sizeHint() const {
    if (isFloating())
        return QSize(measures().height, measures().height);
    QSize hint = QPushButton::sizeHint();
    return QSize(qMax(hint.width(), measures().width), measures().height);
}

// Only the preset width is demanded here, so a tight layout may make the button narrower than a
// long label needs.
QSize AppButton::minimumSizeHint() const {
    if (isFloating())
        return sizeHint();
    return QSize(measures().width, measures().height);
}

void AppButton::paintEvent(QPaintEvent* event) {
    if (!isFloating()) {
        QPushButton::paintEvent(event);
        return;
    }
    const ButtonColors c = colors();
    const int side = measures().height;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = ButtonStyle::floatingRadius(m_options.shape, side);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    p.fillPath(shape, m_loading ? withAlpha(c.background, 0.7) : c.background);
    const int inner = side / 2;
    // The icon or ring takes the middle half of the square: with a side of 56 it is 28 wide and
    // starts at 14.
    const QRectF content((side - inner) / 2.0, (side - inner) / 2.0, inner, inner);
    if (m_loading) {
        ProgressRing::paintRing(p, content, 2, c.label, 0);
        return;
    }
    const QIcon icon = m_options.icon.value_or(Symbols::icon(Symbol::plus));
    p.drawPixmap(content.topLeft(), Symbols::tinted(icon, c.label, inner, devicePixelRatioF()));
}
