#include "screens/widgets/dialog_date_time_picker.h"

#include "screens/widgets/date_picker_dialog.h"
#include "screens/widgets/time_picker_dialog.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>

namespace {

// Opens the dialog over the active window and, once it closes, reads the
// value it was accepted with; none when it was cancelled.
template <typename Dialog, typename Value>
QCoro::Task<std::optional<Value>> answerOf(Dialog* opened, Value (Dialog::*read)() const) {
    QPointer<Dialog> dialog = opened;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const std::optional<int> result =
        co_await qCoro(dialog.data(), &QDialog::finished, std::chrono::milliseconds{-1});
    // Closing deletes the dialog later, after this read.
    if (!dialog || !result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return (dialog->*read)();
}

} // namespace

QCoro::Task<std::optional<QDate>> DialogDateTimePicker::pickDate(QDate initial, QDate first, QDate last) {
    return answerOf(new DatePickerDialog(initial, first, last, QApplication::activeWindow()),
                    &DatePickerDialog::selectedDate);
}

QCoro::Task<std::optional<QTime>> DialogDateTimePicker::pickTime(QTime initial) {
    return answerOf(new TimePickerDialog(initial, QApplication::activeWindow()),
                    &TimePickerDialog::selectedTime);
}

void DialogDateTimePicker::installDefault() {
    static DialogDateTimePicker picker;
    DateTimePicker::install(&picker);
}
