#include "screens/widgets/focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <algorithm>

FocusReturn::FocusReturn(QWidget* screen, std::function<QWidget*()> typingTarget)
    : QObject(screen), m_screen(screen), m_typingTarget(std::move(typingTarget)) {
    qApp->installEventFilter(this);
}

FocusReturn::~FocusReturn() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        const auto* dialog = qobject_cast<const QDialog*>(watched);
        if (dialog && dialog->isWindow() && opensOver(dialog))
            giveBackSoon();
    } else if (event->type() == QEvent::Show && watched == m_screen) {
        giveBackSoon();
    }
    return QObject::eventFilter(watched, event);
}

bool FocusReturn::opensOver(const QWidget* window) const {
    const QWidget* home = m_screen->window();
    for (const QWidget* opener = window->parentWidget(); opener; opener = opener->window()->parentWidget())
        if (opener->window() == home)
            return true;
    return false;
}

bool FocusReturn::dialogOpen() const {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [this](const QWidget* window) {
        return qobject_cast<const QDialog*>(window) && window->isVisible() && opensOver(window);
    });
}

void FocusReturn::giveBackSoon() {
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_pending = false;
            giveBack();
        },
        Qt::QueuedConnection);
}

void FocusReturn::giveBack() {
    if (!m_screen->isVisible() || dialogOpen())
        return;
    QWidget* target = m_typingTarget ? m_typingTarget() : nullptr;
    // Never a field the cashier last tapped: a scan there would be typed
    // into an amount.
    if (!target || !target->isVisible() || !target->isEnabled())
        target = m_screen;
    QWidget* window = m_screen->window();
    window->raise();
    window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}
