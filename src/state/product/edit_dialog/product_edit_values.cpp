/*
 * Ties the edit dialog's purchase price, margin and selling price together and turns the five
 * texts into the Json a save sends. An unreadable number counts as 0 in the calculator and in the
 * body alike, so refusal() has to be asked before body() is sent.
 */
#include "state/product/edit_dialog/product_edit_values.h"

#include "model/read_rules.h"
#include "state/forms/typed_amount.h"

#include <QString>

namespace {

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

double numberOf(const std::string& text) {
    return ReadRules::decimalNumber(text).value_or(0);
}

} // namespace

std::string ProductEditValues::profitMargin(std::optional<double> purchase, std::optional<double> selling) {
    // A purchase price of 0 would divide by zero, so the margin stays "0".
    if (!purchase || *purchase == 0 || !selling)
        return "0";
    return JsonUtil::fixed2((*selling - *purchase) / *purchase * 100);
}

void ProductEditValues::updateCalculations() {
    const double selling = numberOf(sellingPrice);
    // The selling price wins over the margin: purchase "80" and selling "100" give margin "25.00".
    // With the selling price empty or 0, margin "25" gives 80 × 1.25 = "100.00".
    if (!sellingPrice.empty() && selling != 0) {
        margin = profitMargin(ReadRules::decimalNumber(purchasePrice), selling);
        return;
    }
    if (!margin.empty())
        sellingPrice = JsonUtil::fixed2(numberOf(purchasePrice) * (numberOf(margin) / 100 + 1));
}

std::optional<std::string> ProductEditValues::refusal() const {
    // The body reads a price it cannot read as 0: sent, "1,500" would put
    // the product on sale for nothing.
    using TypedAmount::Empty;
    if (const auto problem = TypedAmount::problem(purchasePrice, Empty::allowed))
        return "Purchase Price: " + *problem;
    // A margin may be negative (sold at a loss).
    if (ReadRules::isUnreadableNumber(margin))
        return std::string("Profit Margin: ") + TypedAmount::notANumber;
    if (const auto problem = TypedAmount::problem(sellingPrice, Empty::allowed))
        return "Selling Price: " + *problem;
    return std::nullopt;
}

Json ProductEditValues::body() const {
    Json body = Json::object();
    body["name"] = trimmed(name);
    body["sku"] = trimmed(sku);
    body["single_dpp"] = numberOf(purchasePrice);
    body["profit_percent"] = numberOf(margin);
    body["single_dsp"] = numberOf(sellingPrice);
    body["submit_type"] = "submit";
    return body;
}
