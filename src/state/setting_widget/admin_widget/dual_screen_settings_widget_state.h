#pragma once

#include "shell/screen_outcome.h"

#include <QObject>

#include <array>
#include <string>

// The "Dual Settings" panel: whether the customer window opens at start and
// its frame. Edits are held until Save or Reset; a field that is not a
// number keeps the number held before.
class DualScreenSettingsWidgetState : public QObject {
    Q_OBJECT
public:
    // Offset X, Offset Y, Width, Height.
    using Numbers = std::array<double, 4>;
    using Texts = std::array<std::string, 4>;

    explicit DualScreenSettingsWidgetState(QObject* parent = nullptr);

    static const std::array<const char*, 4>& labels();
    static Numbers defaults();

    const Numbers& numbers() const { return m_numbers; }
    bool showSubWindow() const { return m_showSubWindow; }
    void setShowSubWindow(bool show) { m_showSubWindow = show; }

    // Reads the five settings; the texts for the fields.
    Texts loadSettings();
    // Parses the fields (C locale, blanks ignored), then writes the five values.
    ScreenOutcome saveSettings(const Texts& fields);
    // The defaults held and saved; the texts for the fields.
    Texts resetSettings(ScreenOutcome& outcome);

    static Texts textsOf(const Numbers& numbers);

private:
    Numbers m_numbers = defaults();
    bool m_showSubWindow = false;
};
