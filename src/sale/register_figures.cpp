/*
 * Works out the cash figures for closing a register and turns report values into display text.
 * Each of the two change handlers keeps the typed text as it is, reads it as a number and
 * refreshes the one figure it is responsible for. The static helpers do not touch that state.
 */
#include "sale/register_figures.h"

#include "model/read_rules.h"

namespace {
const char* const kRiyal = "\xEF\xB7\xBC "; // U+FDFC and a blank

// Report values come loosely typed. Kinds that hold no amount, such as a list or a boolean, count
// as 0 instead of failing.
double amountOf(const Json* value) {
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string())
        return ReadRules::decimalNumber(value->get<std::string>()).value_or(0);
    return 0;
}
} // namespace

RegisterFigures::RegisterFigures(const RegisterModel& report)
    : m_expectedCash(report.expectedCashInHand), m_closingAmount(report.expectedCashInHand),
      m_balanceRetained(report.expectedCashInHand) {
    m_closingText = JsonUtil::fixed2(m_expectedCash);
    m_depositText = "0.00";
    m_balanceText = JsonUtil::fixed2(m_closingAmount);
    m_differenceText = "0.00";
}

// With 500 expected, typing 480 gives a difference of -20.00, so a shortage is negative. Clearing
// the field falls back to 500 and the difference returns to 0.00.
void RegisterFigures::closingTextChanged(std::string_view text) {
    m_closingText = std::string(text);
    m_closingAmount = ReadRules::decimalNumber(text).value_or(m_expectedCash);
    m_differenceNoticed = m_closingAmount - m_expectedCash;
    m_differenceText = JsonUtil::fixed2(m_differenceNoticed);
}

void RegisterFigures::depositTextChanged(std::string_view text) {
    m_depositText = std::string(text);
    m_cashDeposit = ReadRules::decimalNumber(text).value_or(0);
    // Uses the closing amount as it stands at this call: 480 less a deposit of 300 retains 180.
    m_balanceRetained = m_closingAmount - m_cashDeposit;
    m_balanceText = JsonUtil::fixed2(m_balanceRetained);
}

std::array<double, 4> RegisterFigures::values() const {
    // The receiver can tell the four numbers apart only by position, so the order must not change.
    return {m_closingAmount, m_cashDeposit, m_balanceRetained, m_differenceNoticed};
}

std::string RegisterFigures::currency(const Json* value) {
    return kRiyal + number(value);
}

std::string RegisterFigures::number(const Json* value) {
    return JsonUtil::fixed2(amountOf(value));
}

std::optional<std::string> RegisterFigures::date(const std::optional<DateTime>& value) {
    // An invalid date is treated like a missing one, before any conversion is tried.
    if (!value || !value->isValid())
        return std::nullopt;
    return value->toLocal().format("yyyy-MM-dd");
}

std::string RegisterFigures::orNotAvailable(const std::optional<std::string>& value) {
    return value.value_or("N/A");
}

std::string RegisterFigures::cell(const Json& row, const char* key, const char* fallback) {
    const Json* value = ReadRules::presentIfObject(row, key);
    return value ? ReadRules::textForm(value) : std::string(fallback);
}

std::vector<std::pair<std::string, std::string>> RegisterFigures::breakdownRows(const RegisterModel& report) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (!report.onlineSalesBreakdown)
        return rows;
    // Flattens the groups into one list in their stored order. A label found in two groups gives
    // two rows; amounts are not summed.
    for (const auto& amounts : *report.onlineSalesBreakdown)
        for (const auto& [label, amount] : amounts)
            rows.emplace_back("🌍 " + label + " :", kRiyal + JsonUtil::fixed2(amount));
    return rows;
}
