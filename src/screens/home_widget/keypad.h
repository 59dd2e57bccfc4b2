#pragma once

#include <QWidget>

#include <functional>
#include <string>

// The payment dialog's keypad: digits, the point, bank notes and Clear in
// four rows. Each key is named by its key and shows the word of its key in
// the language in use; a press calls back with the key, never the label.
// No press guard: keys are pressed in quick runs.
class Keypad : public QWidget {
    Q_OBJECT
public:
    explicit Keypad(std::function<void(const std::string&)> onKey, QWidget* parent = nullptr);

    // The label a key shows: Arabic-Indic digits and the word "Clear" in Arabic.
    static QString label(const std::string& key);
};
