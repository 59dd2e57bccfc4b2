#pragma once

#include <optional>
#include <string>

// The preparing state of one sale line on the kitchen display, in this order.
enum class ProductStatus { waiting, preparing, hold, complete };

namespace ProductStatuses {

// "waiting", "preparing", "hold", "complete": what the line's
// preparing_status field carries.
std::string storedText(ProductStatus status);
// "WAITING", "PREPARING", "ON HOLD", "COMPLETED".
std::string label(ProductStatus status);
// The state's colour as "#RRGGBB" (grey, blue, orange, green).
std::string colour(ProductStatus status);
// A stored text in any case; a missing or unknown one is waiting.
ProductStatus fromString(const std::optional<std::string>& text);

// The line's three controls in the state given: where each one leads, none
// when the control is not shown. "Hold" and "Resume" are one control.
struct Controls {
    std::optional<ProductStatus> startPreparing;
    ProductStatus holdOrResume;
    bool isResume; // its tooltip is "Resume" (the line is on hold)
    ProductStatus markComplete;
};
Controls controlsFor(ProductStatus status);

} // namespace ProductStatuses
