/*
 * Doubles each ampersand on the way to a button and halves the pairs on the way back: "A & B" is
 * set as "A && B" and read as "A & B".
 */
#include "screens/widgets/button_text.h"

#include <QAbstractButton>

namespace ButtonText {

QString escaped(const QString& words) {
    QString text = words;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void set(QAbstractButton* button, const QString& words) {
    button->setText(escaped(words));
}

QString words(const QAbstractButton* button) {
    return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace ButtonText
