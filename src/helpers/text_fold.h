#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one case folding that finding a product by typed text uses: Qt's
// lower-casing of the whole text (beyond ASCII, as the screens always
// filtered). The local store folds its columns with the same function, so a
// search answers there as it did in memory.
namespace TextFold {

std::string folded(std::string_view text);

// Whether folded(text) is the text itself: well-formed UTF-8 without a
// character that lower-cases to another.
bool isFolded(std::string_view text);

// The ways of writing the beginning of a text whose fold begins with
// `prefix` (a folded text): a text folds to one that begins with `prefix`
// only if it begins with one of these. "ka" gives "ka", "kA", "Ka", "KA"
// and the same with the Kelvin sign; "i" also gives "İ", whose fold is "i"
// and a combining dot. None when there are more than `most`.
std::optional<std::vector<std::string>> beginnings(std::string_view prefix, size_t most);

} // namespace TextFold
