/*
 * Builds a grid of buttons from PaymentDialog::keypadKeys() and reports each click through the
 * callback with the untranslated key; only the caption follows the language.
 */
#include "screens/home_widget/keypad.h"

#include "helpers/language.h"
#include "sale/payment_dialog.h"

#include <QGridLayout>
#include <QPushButton>

Keypad::Keypad(std::function<void(const std::string&)> onKey, QWidget* parent) : QWidget(parent) {
    setObjectName("Keypad");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto& keys = PaymentDialog::keypadKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        auto* button = new QPushButton(label(key), this);
        button->setObjectName(QString::fromStdString(key));
        QFont font = button->font();
        font.setBold(true);
        font.setPixelSize(16);
        button->setFont(font);
        button->setMinimumHeight(44);
        // Both are captured by value, as the parameter and the loop's key are gone by the time of
        // a click.
        connect(button, &QPushButton::clicked, this, [onKey, key]() { onKey(key); });
        // Four keys to a row: index 6 lands in row 1, column 2.
        grid->addWidget(button, static_cast<int>(i / 4), static_cast<int>(i % 4));
    }
}

QString Keypad::label(const std::string& key) {
    if (key == PaymentDialog::clearKey)
        return QString::fromStdString(currentLanguage().getWord("Clear"));
    QString text = QString::fromStdString(key);
    if (currentLanguage().code() != "ar")
        return text;
    // Shifts ASCII digits to the Arabic-Indic ones from U+0660, so '7' becomes U+0667; other
    // characters stay.
    for (QChar& c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x0660 + (c.unicode() - '0'));
    return text;
}
