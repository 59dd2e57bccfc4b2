#pragma once

#include "helpers/json.h"
#include "model/unit_model.h"

#include <optional>
#include <string>

struct LineDialog;

// One line of the sale being rung up. The line's map is what the checkout
// map and the console lines carry, so it stays the record's content: a line
// of a reopened stored sale keeps the keys the screen does not know (and an
// id held as text) in their order. The reads answer by the cart panel's
// rules (see Cart); the edits write the keys the way the panel always has.
class SaleLine {
public:
    explicit SaleLine(Json map) : m_map(std::move(map)) {}
    // The line an add appends (see Cart::newLine).
    static SaleLine added(long long variationId, std::optional<double> quantity, std::optional<double> price);

    const Json& map() const { return m_map; }

    // The id as the line display reads it ("null" hides the line), and as a
    // number (an id held as text included).
    std::string variationIdText() const;
    std::optional<long long> variationId() const;
    double quantity() const;             // absent: 1
    std::optional<double> price() const; // absent: the variation's price applies
    std::string discountText() const;    // absent: ""
    std::string discountType() const;    // absent: "fixed"
    // The unit a cashier chose, none while the line holds no readable one.
    std::optional<UnitModel> unit() const;
    std::string description() const; // a text, else ""
    double lineTotal() const;
    bool showsDiscount() const;

    // An add merged into this line (see Cart::mergeInto).
    void merge(std::optional<double> quantity);
    void setQuantity(double quantity);
    void setPrice(double price);
    void chooseUnit(const UnitModel& unit, double basePrice);
    // Writes the unit the line shows by default unless the line already
    // holds that unit; tells whether it wrote.
    bool fillDefaultUnit(const UnitModel& unit);
    void applyLineDialog(const LineDialog& dialog);

private:
    Json m_map;
};
