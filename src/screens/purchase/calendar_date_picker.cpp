/*
 * Asks for a date in a calendar dialog and suspends the calling coroutine until the dialog
 * finishes; cancelling it gives no date.
 */
#include "screens/purchase/calendar_date_picker.h"

#include <QCalendarWidget>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

QCoro::Task<std::optional<QDate>> CalendarDatePicker::pickDate(QDate initial, QDate first, QDate last) {
    QPointer<QDialog> dialog = new QDialog(m_window);
    dialog->setObjectName("DatePicker");
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog is a child of the window and is destroyed with it, so the guarded pointer is
    // tested before the calendar, itself a child of the dialog, is read.
    std::optional<QDate> picked;
    if (dialog && result == QDialog::Accepted)
        picked = calendar->selectedDate();
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}
