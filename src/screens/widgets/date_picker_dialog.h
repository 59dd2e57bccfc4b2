#pragma once

#include "screens/widgets/picker_dialog.h"

#include <QDate>

class QCalendarWidget;

// A calendar in a small dialog: dates outside first … last cannot be chosen;
// "OK" (or a double click on a day) accepts the selected date.
class DatePickerDialog : public PickerDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar = nullptr;
};
