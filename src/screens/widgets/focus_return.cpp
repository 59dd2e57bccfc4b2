/*
 * Watches the whole application for dialogs that show or hide over one screen and moves the
 * keyboard to whichever window should have it. Both moves are queued, so they act on the state
 * after the event and check it again. Ownership is judged by walking the chain of parents, so
 * dialogs opened elsewhere in the program set nothing off by showing or hiding.
 */
#include "screens/widgets/focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

FocusReturn::FocusReturn(QWidget* screen, std::function<QWidget*()> typingTarget)
    : QObject(screen), m_screen(screen), m_typingTarget(std::move(typingTarget)) {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FocusReturn::keysToModal);
}

FocusReturn::~FocusReturn() {
    // The application object may already be gone when the screen is destroyed at exit.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    // Spontaneous events come from the window system, for example when a window is minimised, and
    // do not mean that the program closed or opened a dialog.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        const auto* dialog = qobject_cast<const QDialog*>(watched);
        if (dialog && dialog->isWindow() && opensOver(dialog))
            giveBackSoon();
    } else if (event->type() == QEvent::Show && watched == m_screen) {
        giveBackSoon();
    } else if (event->type() == QEvent::Show && !event->spontaneous()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && m_screen->isVisible() && opensOver(dialog))
            handOverSoon(dialog);
    }
    return QObject::eventFilter(watched, event);
}

bool FocusReturn::opensOver(const QWidget* window) const {
    return opensOver(window, m_screen->window());
}

bool FocusReturn::opensOver(const QWidget* window, const QWidget* beneath) {
    // Each step goes from a window to the one its parent lies in. With B opened from A and A from
    // the screen's window, B is over both. The walk starts at the parent, so a window does not
    // count as over itself.
    for (const QWidget* opener = window->parentWidget(); opener; opener = opener->window()->parentWidget())
        if (opener->window() == beneath)
            return true;
    return false;
}

bool FocusReturn::dialogOpen() const {
    // A modal dialog or popup from anywhere counts, even one not over this screen: giveBack() must
    // not pull the keys from it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [this](const QWidget* window) {
        return qobject_cast<const QDialog*>(window) && window->isVisible() && opensOver(window);
    });
}

QWidget* FocusReturn::dialogOnTop() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return opensOver(modal) ? modal : nullptr;
    const auto windows = QApplication::topLevelWidgets();
    const auto open = [this](const QWidget* window) {
        return qobject_cast<const QDialog*>(window) && window->isVisible() && opensOver(window);
    };
    // Picks a dialog that no other open one lies over. With B opened from A, A is passed over and
    // B returned; of two side by side, the first in Qt's list is taken.
    for (QWidget* window : windows)
        if (open(window) && std::none_of(windows.begin(), windows.end(), [&](const QWidget* other) {
                return other != window && open(other) && opensOver(other, window);
            }))
            return window;
    return nullptr;
}

void FocusReturn::activate(QWidget* window) {
    if (window->isActiveWindow())
        return;
    window->raise();
    // Qt gives the keys to the field the window last had them in, or to its
    // first; a dialog names its own before it shows.
    window->activateWindow();
}

void FocusReturn::keysToModal(QWindow* focus) {
    // The focus window is null when no window of the program has the keyboard; nothing is taken
    // back then. Activating the modal dialog brings this slot round again with another window,
    // which this test stops.
    if (!focus || focus != m_screen->window()->windowHandle() || !m_screen->isVisible())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && opensOver(modal))
        activate(modal);
}

void FocusReturn::handOverSoon(QWidget* dialog) {
    // The dialog may be deleted before the queued call runs, so it is held by a guarded pointer.
    QMetaObject::invokeMethod(
        this,
        [this, dialog = QPointer<QWidget>(dialog)]() {
            // Not once it closed, nor when a dialog it opened has the keys.
            if (dialog && dialog->isVisible() && m_screen->isVisible() && dialogOnTop() == dialog)
                activate(dialog);
        },
        Qt::QueuedConnection);
}

void FocusReturn::giveBackSoon() {
    if (m_pending)
        return;
    // Several hides in one go lead to a single giveBack(). The flag is cleared before that call,
    // so a dialog closing during it can queue another.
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
    if (!m_screen->isVisible() || QApplication::activePopupWidget())
        return;
    if (dialogOpen()) {
        // The dialog left open beneath the one that closed.
        if (QWidget* dialog = dialogOnTop())
            activate(dialog);
        return;
    }
    // The target is asked for only now, so it fits the screen's present state. One that is
    // missing, hidden or disabled could not take the keys, and the screen stands in.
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
