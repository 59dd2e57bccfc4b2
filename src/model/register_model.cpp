/*
 * Builds a register report from JSON and writes it out again under a partly different set of keys.
 * fromJson checks names, dates and lists strictly by kind through ReadRules, but sends amounts
 * through _toDouble, which accepts numbers and text alike. The online sales breakdown takes a
 * looser path, where _parseToDouble strips characters that a plain number does not use. toJson
 * writes missing values as null.
 */
#include "model/register_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

namespace {
Json listOrNull(const std::optional<std::vector<Json>>& list) {
    if (!list)
        return nullptr;
    // Made an array at once, because a default Json is null and an empty list would then be
    // written as null instead of [].
    Json out = Json::array();
    for (const auto& e : *list)
        out.push_back(e);
    return out;
}
} // namespace

std::optional<double> RegisterModel::_toDouble(const Json* value) {
    if (!value)
        return std::nullopt;
    std::string text = textForm(value);
    // Commas go before parsing, as textFormNumber refuses them: "1,234.50" becomes "1234.50" and
    // gives 1234.5. Text that is still no number gives none rather than throwing.
    std::erase(text, ',');
    return textFormNumber(text);
}

std::optional<double> RegisterModel::_parseToDouble(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    // "$ 1,234.50" keeps "1234.50" and gives 1234.5. A minus in the middle, as in "10-5", is kept
    // too and makes the parse fail; text without digits gives none.
    std::string kept;
    for (char c : textForm(&value))
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            kept += c;
    return textFormNumber(kept);
}

std::optional<std::vector<RegisterModel::LabelAmounts>>
RegisterModel::_parseOnlineSalesBreakdown(const Json* value) {
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<LabelAmounts> result;
    for (const Json& element : *value) {
        if (!element.is_object())
            continue;
        LabelAmounts amounts;
        for (auto it = element.begin(); it != element.end(); ++it) {
            const auto amount = _parseToDouble(it.value());
            // Unreadable and zero amounts are both left out, so an element like {"cash": 0} ends
            // empty and is dropped below.
            if (amount && *amount != 0)
                amounts.emplace_back(it.key(), *amount);
        }
        if (!amounts.empty())
            result.push_back(std::move(amounts));
    }
    // A list with nothing left in it gives none, not an empty list, so toJson writes null for it.
    if (result.empty())
        return std::nullopt;
    return result;
}

RegisterModel RegisterModel::fromJson(const Json& json) {
    RegisterModel r;
    const auto number = [&json](const char* key) { return _toDouble(present(json, key)); };

    r.runningOrder = optBool(json, "running_order");
    r.openDate = optDateTime(json, "open_date");
    r.closedDate = optDateTime(json, "closed_date");
    r.name = optString(json, "name");
    r.username = optString(json, "username");
    r.userType = optString(json, "user_type");
    r.openingBalance = number("opening_balance");
    // An absent or unreadable part counts as 0: sales of "1,000.00" with refunds of 50 give 950,
    // and refunds without sales give a negative total.
    r.totalCashSales = number("total_cash_sales").value_or(0) - number("total_cash_refund").value_or(0);
    r.totalCardSales = number("total_card_sales").value_or(0) - number("total_card_refund").value_or(0);
    r.totalOnlineSales = number("total_online_sales");
    r.creditSale = number("credit_sale");
    r.creditReceived = number("credit_received");
    r.totalSale = number("total_sale");
    r.supplierPayment = number("supplier_payment");
    r.supplierPaymentByCash = number("supplier_payment_by_cash");
    r.expense = number("total_expense");
    r.expenseByCash = number("expense_by_cash");
    r.expectedCashInHand = number("expected_cash_in_hand").value_or(0);
    r.totalRefund = number("total_refund");
    r.onlineSalesBreakdown = _parseOnlineSalesBreakdown(present(json, "online_sales_breakdown"));
    // objectList gives an empty list for an absent key, so after fromJson the three detail lists
    // hold a value and are written as [] rather than null.
    r.productDetails = objectList(json, "product_details");
    r.productDetailsByBrand = objectList(json, "product_details_by_brand");
    r.typesOfServiceDetails = objectList(json, "types_of_service_details");
    r.transactionDetails = optObject(json, "transaction_details").value_or(Json::object());
    return r;
}

Json RegisterModel::toJson() const {
    Json breakdown = nullptr;
    if (onlineSalesBreakdown) {
        breakdown = Json::array();
        for (const auto& amounts : *onlineSalesBreakdown) {
            Json entry = Json::object();
            for (const auto& [label, amount] : amounts)
                entry[label] = amount;
            breakdown.push_back(entry);
        }
    }
    // Each inner pair starts with a text, which makes Json build an object here and not an array
    // of arrays.
    return Json{{"running_order", orNull(runningOrder)},
                {"open_date", dateOrNull(openDate)},
                {"closed_date", dateOrNull(closedDate)},
                {"name", orNull(name)},
                {"username", orNull(username)},
                {"user_type", orNull(userType)},
                {"opening_balance", orNull(openingBalance)},
                {"total_cash_sales", totalCashSales},
                {"total_card_sales", totalCardSales},
                {"total_online_sales", orNull(totalOnlineSales)},
                {"credit_sale", orNull(creditSale)},
                {"total_sale", orNull(totalSale)},
                {"supplier_payment", orNull(supplierPayment)},
                {"supplier_payment_by_cash", orNull(supplierPaymentByCash)},
                {"expense", orNull(expense)},
                {"expense_by_cash", orNull(expenseByCash)},
                {"expected_cash_in_hand", expectedCashInHand},
                {"online_sales_breakdown", breakdown},
                {"product_details", listOrNull(productDetails)},
                {"product_details_by_brand", listOrNull(productDetailsByBrand)},
                {"types_of_service_details", listOrNull(typesOfServiceDetails)},
                {"transaction_details", transactionDetails ? *transactionDetails : Json(nullptr)},
                {"total_refund", orNull(totalRefund)}};
}
