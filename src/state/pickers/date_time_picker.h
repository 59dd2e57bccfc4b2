#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>

#include <optional>

// Asks the user for a date or a time of day. State classes call the installed
// picker; the GUI installs one over its dialogs and tests install a scripted
// one. While none is installed every question counts as cancelled, so code
// that runs without a window changes nothing.
class DateTimePicker {
public:
    virtual ~DateTimePicker() = default;

    // A date between first and last (both included), starting on initial;
    // nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) = 0;
    // An hour and minute (seconds 0), starting at initial; nothing when the
    // user cancelled.
    virtual QCoro::Task<std::optional<QTime>> pickTime(QTime initial) = 0;

    static DateTimePicker& installed();
    static void install(DateTimePicker* picker);
    // Uninstalls the picker only when it is the one installed.
    static void uninstall(DateTimePicker* picker);
};
