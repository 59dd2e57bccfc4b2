#pragma once

#include <string>
#include <string_view>

// The one case folding that finding a product by typed text uses: Qt's
// lower-casing of the whole text (beyond ASCII, as the screens always
// filtered). The local store folds its columns with the same function, so a
// search answers there as it did in memory.
namespace TextFold {

std::string folded(std::string_view text);

} // namespace TextFold
