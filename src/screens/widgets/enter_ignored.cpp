/*
 * Filters the key presses of one field: Return and the keypad's Enter stop here before the field
 * sees them, while other keys and all releases pass.
 */
#include "screens/widgets/enter_ignored.h"

#include <QKeyEvent>
#include <QWidget>

EnterIgnored::EnterIgnored(QWidget* field) : QObject(field) {
    field->installEventFilter(this);
}

bool EnterIgnored::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
