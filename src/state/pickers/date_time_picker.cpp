/*
 * Holds the one installed picker for the whole process and falls back to one that answers every
 * question as cancelled.
 */
#include "state/pickers/date_time_picker.h"

namespace {

class CancellingPicker : public DateTimePicker {
public:
    QCoro::Task<std::optional<QDate>> pickDate(QDate, QDate, QDate) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QTime>> pickTime(QTime) override { co_return std::nullopt; }
};

// Not owned: whoever installs a picker must uninstall it before destroying it, or installed()
// returns a dangling reference.
DateTimePicker* g_installed = nullptr;

} // namespace

DateTimePicker& DateTimePicker::installed() {
    static CancellingPicker none;
    return g_installed ? *g_installed : none;
}

void DateTimePicker::install(DateTimePicker* picker) {
    g_installed = picker;
}

void DateTimePicker::uninstall(DateTimePicker* picker) {
    if (g_installed == picker)
        g_installed = nullptr;
}
