#include "helpers/text_fold.h"

#include <QString>

namespace TextFold {

std::string folded(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

} // namespace TextFold
