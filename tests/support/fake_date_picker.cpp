/*
 * Records the dates asked for, then answers without suspending.
 */
#include "fake_date_picker.h"

QCoro::Task<std::optional<QDate>> FakeDatePicker::pickDate(QDate initial, QDate first, QDate last) {
    asked.push_back({initial, first, last});
    co_return answer;
}
