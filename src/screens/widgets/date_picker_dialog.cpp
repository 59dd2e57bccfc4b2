/*
 * Puts a range-limited calendar into the shared picker dialog, where activating a day accepts at
 * once. The range is set before the initial date, because selecting is what holds that date to it;
 * the answer is read straight from the calendar.
 */
#include "screens/widgets/date_picker_dialog.h"

#include <QCalendarWidget>

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent)
    : PickerDialog("DatePickerDialog", tr("Select date"), parent) {
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName("Calendar");
    m_calendar->setDateRange(first, last);
    // The range clamps an initial date outside it.
    m_calendar->setSelectedDate(initial);
    addButtonsUnder(m_calendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::selectedDate() const {
    return m_calendar->selectedDate();
}
