/*
 * Each question is recorded, then takes the next scripted answer. A cancel or an empty script
 * gives the caller no value; an answer of the wrong kind throws.
 */
#include "fake_date_time_picker.h"

#include <stdexcept>

FakeDateTimePicker::FakeDateTimePicker() {
    DateTimePicker::install(this);
}

FakeDateTimePicker::~FakeDateTimePicker() {
    DateTimePicker::uninstall(this);
}

FakeDateTimePicker::Answer FakeDateTimePicker::next() {
    if (m_script.empty())
        return Cancel{};
    Answer answer = m_script.front();
    m_script.pop_front();
    return answer;
}

QCoro::Task<std::optional<QDate>> FakeDateTimePicker::pickDate(QDate initial, QDate first, QDate last) {
    m_dates.push_back({initial, first, last});
    const Answer answer = next();
    // The unsuitable answer has already left the script. Thrown inside a coroutine, the error
    // surfaces where the task is awaited.
    if (std::holds_alternative<QTime>(answer))
        throw std::logic_error("The script answers a date question with a time");
    if (const auto* date = std::get_if<QDate>(&answer))
        co_return *date;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QTime>> FakeDateTimePicker::pickTime(QTime initial) {
    m_times.push_back(initial);
    // The question is recorded before this, so it is counted even if the answer does not fit.
    const Answer answer = next();
    if (std::holds_alternative<QDate>(answer))
        throw std::logic_error("The script answers a time question with a date");
    if (const auto* time = std::get_if<QTime>(&answer))
        co_return *time;
    co_return std::nullopt;
}
