#pragma once

#include "helpers/json.h"
#include "helpers/language.h"

#include <QString>

// Texts several screens show the same way, kept once so that files built
// together in one unit do not each bring their own copy.

// A word of the current language.
inline QString word(const char* key) {
    return QString::fromStdString(currentLanguage().getWord(key));
}

// A sum as the sales screen shows it: "﷼ 12.50".
inline QString amount(double value) {
    return QStringLiteral("﷼ ") + QString::fromStdString(JsonUtil::fixed2(value));
}

// A sum as the dues screens show it: "QR 12.50".
inline QString qr(double amount) {
    return QStringLiteral("QR ") + QString::fromStdString(JsonUtil::fixed2(amount));
}
