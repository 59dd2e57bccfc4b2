#pragma once

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>

// Where the purchase entry asks for a date: the GUI shows a calendar, tests
// answer at once. None means the user cancelled.
class DatePickSeam {
public:
    virtual ~DatePickSeam() = default;
    virtual QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) = 0;

    // The one a test installed, or null (the screen then uses its calendar).
    static DatePickSeam* installed();
    static void install(DatePickSeam* seam);
    // Uninstalls it only when it is the one installed.
    static void uninstall(DatePickSeam* seam);
};
