/*
 * Puts a time editor into the shared picker frame and works in whole minutes, both when it takes
 * the initial time and when it returns the chosen one.
 */
#include "screens/widgets/time_picker_dialog.h"

#include <QTimeEdit>

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent)
    : PickerDialog("TimePickerDialog", tr("Select time"), parent) {
    m_edit = new QTimeEdit(this);
    m_edit->setObjectName("Time");
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // An initial 14:35:50 becomes 14:35:00.
    m_edit->setTime(QTime(initial.hour(), initial.minute()));
    addButtonsUnder(m_edit);
}

QTime TimePickerDialog::selectedTime() const {
    const QTime time = m_edit->time();
    return QTime(time.hour(), time.minute());
}
