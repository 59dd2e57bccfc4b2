/*
 * Maps a line's preparing state to its stored text, its label and its colour, reads stored text
 * back, and decides which controls the line offers. storedText() and fromString() must agree on
 * the four words, or a saved state would come back as waiting.
 */
#include "state/kitchen_display/card_texts/product_status.h"

#include <QString>

namespace ProductStatuses {

std::string storedText(ProductStatus status) {
    switch (status) {
    case ProductStatus::waiting:
        return "waiting";
    case ProductStatus::preparing:
        return "preparing";
    case ProductStatus::hold:
        return "hold";
    case ProductStatus::complete:
        return "complete";
    }
    // Reached only by a value outside the enum; it falls back to waiting, as label() and colour()
    // do.
    return "waiting";
}

std::string label(ProductStatus status) {
    switch (status) {
    case ProductStatus::waiting:
        return "WAITING";
    case ProductStatus::preparing:
        return "PREPARING";
    case ProductStatus::hold:
        return "ON HOLD";
    case ProductStatus::complete:
        return "COMPLETED";
    }
    return "WAITING";
}

std::string colour(ProductStatus status) {
    switch (status) {
    case ProductStatus::waiting:
        return "#9E9E9E";
    case ProductStatus::preparing:
        return "#2196F3";
    case ProductStatus::hold:
        return "#FF9800";
    case ProductStatus::complete:
        return "#4CAF50";
    }
    return "#9E9E9E";
}

ProductStatus fromString(const std::optional<std::string>& text) {
    // Lower-casing makes "HOLD" and "hold" equal. Labels are not accepted: "ON HOLD" and
    // "COMPLETED" both give waiting.
    const std::string lower = QString::fromStdString(text.value_or("waiting")).toLower().toStdString();
    if (lower == "preparing")
        return ProductStatus::preparing;
    if (lower == "hold")
        return ProductStatus::hold;
    if (lower == "complete")
        return ProductStatus::complete;
    return ProductStatus::waiting;
}

Controls controlsFor(ProductStatus status) {
    Controls controls{};
    // Offered while waiting and also while already preparing; on hold or complete it stays empty,
    // which hides the control.
    if (status != ProductStatus::hold && status != ProductStatus::complete)
        controls.startPreparing = ProductStatus::preparing;
    controls.isResume = status == ProductStatus::hold;
    // Resuming leads back to waiting, not to the state the line had before the hold.
    controls.holdOrResume = controls.isResume ? ProductStatus::waiting : ProductStatus::hold;
    controls.markComplete = ProductStatus::complete;
    return controls;
}

} // namespace ProductStatuses
