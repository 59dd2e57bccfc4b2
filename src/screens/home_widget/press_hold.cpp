#include "screens/home_widget/press_hold.h"

#include "state/home_widget/key_time.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointerEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isTouch(const QEvent& event) {
    return event.type() == QEvent::TouchBegin || event.type() == QEvent::TouchUpdate ||
           event.type() == QEvent::TouchEnd || event.type() == QEvent::TouchCancel;
}

bool isPointer(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// The widget a mouse event on a window is for: the one under it, as the
// window would pick it.
QWidget* widgetUnder(const QWindow* window, QPointF at) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            QWidget* child = top->childAt(at.toPoint());
            return child ? child : top;
        }
    }
    return nullptr;
}

// The focus a click gives, as Qt gives it to the window system's press: the
// first enabled widget from the one pressed up that takes focus by click,
// unless one on the way has it already.
void giveClickFocus(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow())
            return;
        const QWidget* holder = w->focusProxy() ? w->focusProxy() : w;
        if (holder->hasFocus())
            return;
    }
}

} // namespace

PressHold::PressHold(QObject* owner, Waits waits) : QObject(owner), m_waits(std::move(waits)) {
    qApp->installEventFilter(this);
}

PressHold::~PressHold() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PressHold::isPress(const QEvent& event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick ||
           event.type() == QEvent::TouchBegin;
}

bool PressHold::eventFilter(QObject* watched, QEvent* event) {
    if (m_delivering || !isPointer(*event))
        return false;
    if (!holding()) {
        if (!isPress(*event))
            return false;
        const QPointer<PressHold> self(this);
        const bool waits = m_waits(KeyTime::ofPress(static_cast<const QInputEvent*>(event)->timestamp()));
        if (!self || !waits)
            return false;
        m_pressed = qobject_cast<QWidget*>(watched);
    }
    // A mouse event on a window is kept for the widget it was for (the
    // one pressed, for the events after the press): the click acts on what
    // was clicked, or on nothing once that is gone, never on whatever lies
    // there by then.
    QObject* to = watched;
    std::unique_ptr<QEvent> kept(event->clone());
    const auto* window = qobject_cast<QWindow*>(watched);
    if (window && event->type() != QEvent::Wheel && !isTouch(*event)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!holding())
            m_pressed = widgetUnder(window, mouse->position());
        QWidget* widget = m_pressed;
        if (widget) {
            to = widget;
            auto forWidget = std::make_unique<QMouseEvent>(
                mouse->type(), widget->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                mouse->pointingDevice());
            forWidget->setTimestamp(mouse->timestamp());
            kept = std::move(forWidget);
        }
    }
    m_held.push_back({to, std::move(kept), event->spontaneous()});
    return true;
}

void PressHold::deliver() {
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    if (held.empty())
        return;
    // What a held event does may end the owner (a click that closes a
    // dialog): the rest still go on to where they were addressed.
    const QPointer<PressHold> self(this);
    m_delivering = true;
    for (Held& each : held) {
        if (each.fromWindowSystem && isPress(*each.event)) {
            if (auto* widget = qobject_cast<QWidget*>(each.to.data()))
                giveClickFocus(widget);
        }
        if (each.to)
            QCoreApplication::sendEvent(each.to, each.event.get());
    }
    if (self)
        m_delivering = false;
}
