#pragma once

#include "state/pickers/date_time_picker.h"

#include <deque>
#include <variant>
#include <vector>

// A picker that answers from a script instead of dialogs: each question takes
// the next answer (a date, a time or a cancel); with the script empty it
// cancels. Records what each question offered. Installs itself while it lives.
class FakeDateTimePicker : public DateTimePicker {
public:
    struct Cancel {};
    using Answer = std::variant<QDate, QTime, Cancel>;

    struct DateQuestion {
        QDate initial;
        QDate first;
        QDate last;
    };

    FakeDateTimePicker();
    ~FakeDateTimePicker() override;

    void answer(Answer next) { m_script.push_back(next); }

    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QTime initial) override;

    const std::vector<DateQuestion>& dateQuestions() const { return m_dates; }
    const std::vector<QTime>& timeQuestions() const { return m_times; }

private:
    Answer next();

    std::deque<Answer> m_script;
    std::vector<DateQuestion> m_dates;
    std::vector<QTime> m_times;
};
