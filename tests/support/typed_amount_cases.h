#pragma once

#include <optional>
#include <string>
#include <vector>

// What a cashier or a clerk has typed into a required amount field, and
// what the form must make of it: the refusal at the field, or the number
// that goes out.
struct TypedAmountCase {
    std::string typed;
    std::optional<std::string> refusal;
    double sent = 0;
};

inline const std::vector<TypedAmountCase>& typedAmountCases() {
    static const std::vector<TypedAmountCase> cases{
        {"", "Please enter an amount"},
        {"abc", "Please enter a number, such as 12.50"},
        {"nan", "Please enter a number, such as 12.50"},
        {"1,5", "Please enter a number, such as 12.50"},
        {"\u0661\u0662\u0663", "Please enter a number, such as 12.50"}, // Arabic-Indic 123
        {"-5", "Amount cannot be negative"},
        {"1e308", "Amount cannot be above 1,000,000,000"},
        {" 12.5 ", std::nullopt, 12.5},
    };
    return cases;
}
