#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"
#include "model/register_model.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The register card's closing figures: the closing amount and cash deposit
// the cashier types, and the balance retained and difference noticed that
// follow from them, each with the text its field shows.
class RegisterFigures {
public:
    // Closing amount and balance retained start at the expected cash in
    // hand, deposit and difference at 0; texts with two decimals.
    explicit RegisterFigures(const RegisterModel& report);

    // Closing amount: the text as a number, the expected cash when it is
    // none; the difference follows. The balance retained does not.
    void closingTextChanged(std::string_view text);
    // Cash deposit: the text as a number, 0 when none; balance retained =
    // closing amount − deposit.
    void depositTextChanged(std::string_view text);

    // Closing amount, cash deposit, balance retained, difference noticed:
    // what the close-register dialog receives.
    std::array<double, 4> values() const;

    double expectedCash() const { return m_expectedCash; }
    const std::string& closingText() const { return m_closingText; }
    const std::string& depositText() const { return m_depositText; }
    const std::string& balanceText() const { return m_balanceText; }
    const std::string& differenceText() const { return m_differenceText; }

    // "﷼ " and two decimals: a number as it is, a text read as a number (0
    // when none), no value or anything else 0.
    static std::string currency(const Json* value);
    // The same without the sign ("0.00" for no value).
    static std::string number(const Json* value);
    // The local date part "yyyy-MM-dd"; none for no date.
    static std::optional<std::string> date(const std::optional<DateTime>& value);
    // A detail row's value: "N/A" for none.
    static std::string orNotAvailable(const std::optional<std::string>& value);
    // A table cell of a section row: the value's text, the fallback when absent.
    static std::string cell(const Json& row, const char* key, const char* fallback);
    // The online sales breakdown's rows: "🌍 " key " :" and its amount as money.
    static std::vector<std::pair<std::string, std::string>> breakdownRows(const RegisterModel& report);

private:
    double m_expectedCash = 0;
    double m_closingAmount = 0;
    double m_cashDeposit = 0;
    double m_balanceRetained = 0;
    double m_differenceNoticed = 0;
    std::string m_closingText;
    std::string m_depositText;
    std::string m_balanceText;
    std::string m_differenceText;
};
