#include "screens/widgets/dialog_date_time_picker.h"

#include "screens/widgets/date_picker_dialog.h"
#include "screens/widgets/time_picker_dialog.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<std::optional<QDate>> DialogDateTimePicker::pickDate(QDate initial, QDate first, QDate last) {
    QPointer<DatePickerDialog> dialog =
        new DatePickerDialog(initial, first, last, QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<int> result =
        co_await qCoro(dialog.data(), &QDialog::finished, std::chrono::milliseconds{-1});
    // Closing deletes the dialog later, after this read.
    if (!dialog || !result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->selectedDate();
}

QCoro::Task<std::optional<QTime>> DialogDateTimePicker::pickTime(QTime initial) {
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(initial, QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<int> result =
        co_await qCoro(dialog.data(), &QDialog::finished, std::chrono::milliseconds{-1});
    if (!dialog || !result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->selectedTime();
}

void DialogDateTimePicker::installDefault() {
    static DialogDateTimePicker picker;
    DateTimePicker::install(&picker);
}
