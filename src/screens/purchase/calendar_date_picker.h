#pragma once

#include "state/purchase/date_pick_seam.h"

#include <QPointer>
#include <QWidget>

// The date picker the purchase entry uses when no other is installed: a
// calendar in a dialog over the given window.
class CalendarDatePicker : public DatePickSeam {
public:
    explicit CalendarDatePicker(QWidget* window) : m_window(window) {}
    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) override;

private:
    QPointer<QWidget> m_window;
};
