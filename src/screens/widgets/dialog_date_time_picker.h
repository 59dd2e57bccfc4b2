#pragma once

#include "state/pickers/date_time_picker.h"

// The picker the program installs: the date and time dialogs, opened over
// the active window; the caller resumes when the dialog closes.
class DialogDateTimePicker : public DateTimePicker {
public:
    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QTime initial) override;

    // Installs one shared instance.
    static void installDefault();
};
