#include "helpers/text_fold.h"

#include <QString>

#include <algorithm>

namespace TextFold {

std::string folded(std::string_view text) {
    // Plain ASCII lower-cases the same byte by byte, without the copy into
    // UTF-16 that every name of a searched catalogue would otherwise cost.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return lower;
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

} // namespace TextFold
