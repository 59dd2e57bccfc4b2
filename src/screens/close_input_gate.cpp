#include "screens/close_input_gate.h"

#include "state/home_widget/scan_run.h"
#include "state/home_widget/search_box_keys.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

CloseInputGate::CloseInputGate(QWidget* window, QWidget* notice)
    : QObject(window), m_window(window), m_notice(notice) {
    // Due ends of scans and waits for the keys' rest would ring up or open
    // something with no key pressed after this.
    for (ScanRun* run : window->findChildren<ScanRun*>())
        run->clear();
    for (SearchBoxKeys* keys : window->findChildren<SearchBoxKeys*>())
        keys->dropHeld();
    // The close-register dialog among them: the notice says what its close waits for.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isVisible())
            dialog->hide();
    }
    // A disabled widget takes neither the keyboard nor a shortcut, and one
    // built inside it later is disabled too.
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != notice && !widget->isWindow())
            widget->setEnabled(false);
    }
    notice->setFocusPolicy(Qt::StrongFocus);
    notice->setFocus();
    qApp->installEventFilter(this);
}

CloseInputGate::~CloseInputGate() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool CloseInputGate::isOfWindow(const QObject* object) const {
    for (const QObject* at = object; at; at = at->parent()) {
        if (at == m_window)
            return true;
    }
    return false;
}

bool CloseInputGate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        if (!watched->isWidgetType() || !isOfWindow(watched))
            return false;
        // A taken override is no shortcut: the key is then sent as a key,
        // and goes nowhere either.
        event->accept();
        return true;
    default:
        return false;
    }
}
