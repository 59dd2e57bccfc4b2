#pragma once

#include "helpers/json.h"

#include <optional>
#include <string>

// The line edit dialog's values: a description and one discount, fixed or
// percentage, kept exactly as typed.
struct LineDialog {
    enum class Kind { Fixed, Percentage };

    std::string description;
    std::string fixedText;
    std::string percentageText;
    Kind kind = Kind::Fixed;

    // From the line: the discount's text goes to the field of its type; a
    // type other than "fixed" opens on Percentage ("fixed" when absent).
    static LineDialog open(const Json& line);

    // Switching kinds empties the other kind's text, so one discount survives.
    void choose(Kind chosen);

    // Why "Submit" is refused: the selected kind's discount reads as a
    // negative or non-finite number. A text that is no number reads as none.
    std::optional<std::string> refusal() const;

    // "Submit": description, the selected kind's text and its type into the line.
    void submitInto(Json& line) const;
};
