#include "screens/widgets/outside_click_closer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

OutsideClickCloser::OutsideClickCloser(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {
    qApp->installEventFilter(this);
}

OutsideClickCloser::~OutsideClickCloser() {
    qApp->removeEventFilter(this);
}

bool OutsideClickCloser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !m_dialog || !m_dialog->isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Inside the dialog, or in a window the dialog owns (a popup list, a
    // question it asks): not outside.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == m_dialog)
            return false;
    m_dialog->reject();
    return true;
}
