/*
 * Wraps the Json map of one sale line and turns its keys into typed values and back. Nothing is
 * cached, so an edit shows in the next read. Cart holds the rules for quantity, price, discount
 * and total and works on the same map. No edit here announces itself: SaleSession does that around
 * its calls.
 */
#include "state/home_widget/sale/sale_line.h"

#include "model/read_rules.h"
#include "sale/cart.h"
#include "sale/line_dialog.h"

SaleLine SaleLine::added(long long variationId, std::optional<double> quantity, std::optional<double> price) {
    return SaleLine(Cart::newLine(variationId, quantity, price));
}

std::string SaleLine::variationIdText() const {
    return ReadRules::textForm(ReadRules::presentIfObject(m_map, "variationId"));
}

std::optional<long long> SaleLine::variationId() const {
    return Cart::variationIdOf(m_map);
}

double SaleLine::quantity() const {
    return Cart::quantityOf(m_map);
}

std::optional<double> SaleLine::price() const {
    return Cart::priceOf(m_map);
}

std::string SaleLine::discountText() const {
    return Cart::discountTextOf(m_map);
}

std::string SaleLine::discountType() const {
    return Cart::discountTypeOf(m_map);
}

std::optional<UnitModel> SaleLine::unit() const {
    const Json* unit = ReadRules::presentIfObject(m_map, "unit");
    if (!unit || !unit->is_object())
        return std::nullopt;
    // An object may still lack what UnitModel needs, and fromJson then throws. Catching it here
    // keeps one incomplete stored unit from failing the whole line.
    try {
        return UnitModel::fromJson(*unit);
    } catch (const std::exception&) {
        return std::nullopt; // a stored line's partial record: the line shows its default unit
    }
}

std::string SaleLine::description() const {
    const Json* description = ReadRules::presentIfObject(m_map, "description");
    return description && description->is_string() ? description->get<std::string>() : std::string();
}

double SaleLine::lineTotal() const {
    return Cart::lineTotal(m_map);
}

bool SaleLine::showsDiscount() const {
    return Cart::showsDiscount(m_map);
}

void SaleLine::merge(std::optional<double> quantity) {
    Cart::mergeInto(m_map, quantity);
}

void SaleLine::setQuantity(double quantity) {
    m_map["quantity"] = quantity;
}

void SaleLine::setPrice(double price) {
    m_map["price"] = price;
}

void SaleLine::chooseUnit(const UnitModel& unit, double basePrice) {
    Cart::chooseUnit(m_map, unit, basePrice);
}

// Compares ids only. With unit 3 stored, filling in unit 3 leaves the stored record untouched and
// answers false; filling in unit 5 replaces the whole record and answers true. Pass only the unit
// the line really shows, since a different stored unit is overwritten.
bool SaleLine::fillDefaultUnit(const UnitModel& unit) {
    const Json* stored = ReadRules::presentIfObject(m_map, "unit");
    if (stored && stored->is_object() && ReadRules::wholeNumberOrZero(*stored, "id") == unit.id)
        return false;
    m_map["unit"] = unit.toJson();
    return true;
}

void SaleLine::applyLineDialog(const LineDialog& dialog) {
    dialog.submitInto(m_map);
}
