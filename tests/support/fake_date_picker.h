#pragma once

#include "state/purchase/date_pick_seam.h"

#include <vector>

// A date picker that answers at once with a preset date (none: cancelled)
// and records what it was asked.
class FakeDatePicker : public DatePickSeam {
public:
    struct Asked {
        QDate initial;
        QDate first;
        QDate last;
    };
    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) override;

    std::optional<QDate> answer;
    std::vector<Asked> asked;
};
