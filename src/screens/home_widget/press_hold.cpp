#include "screens/home_widget/press_hold.h"

#include "state/home_widget/key_time.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointerEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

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

bool isMouse(const QEvent& event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease ||
           event.type() == QEvent::MouseButtonDblClick || event.type() == QEvent::MouseMove;
}

// The mouse event as `widget` gets it at `local`.
std::unique_ptr<QMouseEvent> mouseFor(const QMouseEvent& mouse, QPointF local, QPointF scene,
                                      QPointF global) {
    auto forWidget =
        std::make_unique<QMouseEvent>(mouse.type(), local, scene, global, mouse.button(), mouse.buttons(),
                                      mouse.modifiers(), mouse.pointingDevice());
    forWidget->setTimestamp(mouse.timestamp());
    return forWidget;
}

// The mouse event on a window as the widget within it gets it.
std::unique_ptr<QMouseEvent> mouseFor(const QMouseEvent& mouse, const QWidget* widget) {
    return mouseFor(mouse, widget->mapFromGlobal(mouse.globalPosition()), mouse.scenePosition(),
                    mouse.globalPosition());
}

// The mouse event kept for one widget, moved to another at the same spot in
// it (its middle when that spot is outside it); on the screen it stays where
// it was made, so the events after it find that spot too.
std::unique_ptr<QMouseEvent> mouseMovedTo(const QMouseEvent& mouse, const QWidget* widget) {
    QPointF local = mouse.position();
    if (!QRectF(widget->rect()).contains(local))
        local = QRectF(widget->rect()).center();
    return mouseFor(mouse, local, widget->mapTo(widget->window(), local), mouse.globalPosition());
}

// What a press held on `pressed` acts on when let go, when a widget around
// it recycles what it shows.
std::function<QWidget*()> aimOf(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget())
        if (auto* recycles = dynamic_cast<PressHold::Recycles*>(w))
            return recycles->aimOf(pressed);
    return {};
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
    const auto* window = qobject_cast<QWindow*>(watched);
    const bool mouseOnWindow = window && isMouse(*event);
    if (!holding()) {
        if (followPress(watched, event))
            return true;
        if (!isPress(*event))
            return false;
        // What was pressed, and what it showed, before the keys the press
        // ends are decided: deciding them may fill it anew.
        QWidget* pressed = mouseOnWindow
                               ? widgetUnder(window, static_cast<const QMouseEvent*>(event)->position())
                               : qobject_cast<QWidget*>(watched);
        std::function<QWidget*()> aim = pressed ? aimOf(pressed) : nullptr;
        const QPointF pressedAt = pressed ? pressed->mapToGlobal(QPointF(0, 0)) : QPointF();
        const QPointer<QWidget> stillPressed(pressed);
        const QPointer<PressHold> self(this);
        const Finds finds = m_waits(KeyTime::ofPress(static_cast<const QInputEvent*>(event)->timestamp()));
        if (!self || finds == Finds::none || (finds == Finds::decided && !aim))
            return false;
        m_pressed = stillPressed;
        m_pressedAt = pressedAt;
        m_aim = std::move(aim);
        if (finds == Finds::decided) {
            // It acts now, on what it was made on.
            keep(watched, *event);
            deliver();
            return true;
        }
    }
    keep(watched, *event);
    return true;
}

void PressHold::keep(QObject* watched, const QEvent& event) {
    // A mouse event on a window is kept for the widget it was for (the
    // one pressed, for the events after the press): the click acts on what
    // was clicked, or on nothing once that is gone, never on whatever lies
    // there by then.
    QObject* to = watched;
    std::unique_ptr<QEvent> kept(event.clone());
    const bool mouseOnWindow = qobject_cast<QWindow*>(watched) && isMouse(event);
    if (mouseOnWindow && m_pressed) {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        to = m_pressed;
        kept = mouseFor(mouse, mouse.globalPosition() - m_pressedAt, mouse.scenePosition(),
                        mouse.globalPosition());
    }
    m_held.push_back({to, std::move(kept), event.spontaneous(), mouseOnWindow || watched == m_pressed});
}

bool PressHold::followPress(QObject* watched, QEvent* event) {
    if (!m_down)
        return false;
    if (isPress(*event) || (event->type() == QEvent::MouseMove &&
                            static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton)) {
        m_down.reset();
        return false;
    }
    const auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !isMouse(*event))
        return false;
    // Qt hands a window's release to the widget its own press went to: it
    // saw none, and would drop it.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const Down down = *m_down;
    if (mouse->buttons() == Qt::NoButton)
        m_down.reset();
    if (down.widget) {
        const QPointF local = mouse->globalPosition() - down.origin;
        const auto forWidget = mouseFor(*mouse, local, down.widget->mapTo(down.widget->window(), local),
                                        down.widget->mapToGlobal(local));
        QCoreApplication::sendEvent(down.widget, forWidget.get());
    }
    return true;
}

void PressHold::deliver() {
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    if (held.empty())
        return;
    // Where each goes is settled before any acts: what a held event does
    // may end the owner (a click that closes a dialog), and the rest still
    // go on to where they were addressed. A press on a recycled widget acts
    // where what it showed is shown now, once.
    const std::function<QWidget*()> aim = std::exchange(m_aim, nullptr);
    std::optional<QPointer<QWidget>> aimedAt;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> sends;
    for (Held& each : held) {
        if (!each.forPressed || !aim) {
            sends.emplace_back(each.to, std::move(each.event));
            continue;
        }
        if (!aimedAt)
            aimedAt = QPointer<QWidget>(aim());
        QWidget* widget = *aimedAt;
        if (widget && widget != each.to && isMouse(*each.event))
            each.event = mouseMovedTo(static_cast<const QMouseEvent&>(*each.event), widget);
        sends.emplace_back(widget, std::move(each.event));
    }
    const QPointer<PressHold> self(this);
    m_delivering = true;
    std::optional<Down> down;
    for (size_t i = 0; i < sends.size(); ++i) {
        auto& [to, event] = sends[i];
        if (held[i].fromWindowSystem && isPress(*event)) {
            if (auto* widget = qobject_cast<QWidget*>(to.data()))
                giveClickFocus(widget);
        }
        if (to)
            QCoreApplication::sendEvent(to, event.get());
        if (isMouse(*event)) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            if (mouse.buttons() == Qt::NoButton)
                down.reset();
            else
                down = Down{qobject_cast<QWidget*>(to.data()), mouse.globalPosition() - mouse.position()};
        }
    }
    if (self) {
        m_delivering = false;
        m_down = down;
    }
}
