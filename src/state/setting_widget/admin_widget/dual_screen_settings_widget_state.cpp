/*
 * Holds four frame numbers and a switch, reads them from the settings and writes them back
 * together. The four values travel as arrays in which the position alone tells which is which, so
 * labels, keys, defaults, numbers and texts must share one order. Reset is a save of the defaults
 * and takes the same path as a typed save.
 */
#include "state/setting_widget/admin_widget/dual_screen_settings_widget_state.h"

#include "helpers/json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/read_rules.h"

namespace {
// Index 2 is the width here, in labels() and in defaults(); reordering one of them alone would
// store a number under another's key.
const std::array<const char*, 4> keys{SettingsKeys::offsetX, SettingsKeys::offsetY, SettingsKeys::width,
                                      SettingsKeys::height};
} // namespace

DualScreenSettingsWidgetState::DualScreenSettingsWidgetState(QObject* parent) : QObject(parent) {}

const std::array<const char*, 4>& DualScreenSettingsWidgetState::labels() {
    static const std::array<const char*, 4> list{"Offset X", "Offset Y", "Width", "Height"};
    return list;
}

DualScreenSettingsWidgetState::Numbers DualScreenSettingsWidgetState::defaults() {
    return {SettingsKeys::offsetXDefault, SettingsKeys::offsetYDefault, SettingsKeys::widthDefault,
            SettingsKeys::heightDefault};
}

DualScreenSettingsWidgetState::Texts DualScreenSettingsWidgetState::textsOf(const Numbers& numbers) {
    Texts texts;
    for (size_t i = 0; i < numbers.size(); ++i)
        texts[i] = JsonUtil::numberText(numbers[i]);
    return texts;
}

DualScreenSettingsWidgetState::Texts DualScreenSettingsWidgetState::loadSettings() {
    Settings& s = Settings::instance();
    const Numbers fallback = defaults();
    for (size_t i = 0; i < keys.size(); ++i)
        m_numbers[i] = s.getDouble(keys[i], fallback[i]);
    m_showSubWindow = s.getBool(SettingsKeys::showSubWindow, false);
    return textsOf(m_numbers);
}

ScreenOutcome DualScreenSettingsWidgetState::saveSettings(const Texts& fields) {
    // With 0, 0, 800, 600 held, the fields "10", "abc", "1024", "" give 10, 0, 1024, 600: the
    // second and fourth do not parse and keep their numbers.
    for (size_t i = 0; i < fields.size(); ++i)
        if (const auto parsed = ReadRules::decimalNumber(fields[i]))
            m_numbers[i] = *parsed;
    Settings& s = Settings::instance();
    for (size_t i = 0; i < keys.size(); ++i)
        s.setDouble(keys[i], m_numbers[i]);
    s.setBool(SettingsKeys::showSubWindow, m_showSubWindow);
    return ScreenOutcome::message("Settings saved successfully!", MessageKind::success);
}

DualScreenSettingsWidgetState::Texts DualScreenSettingsWidgetState::resetSettings(ScreenOutcome& outcome) {
    // Set before the texts are made and parsed again by saveSettings, so a text that failed to
    // parse would still leave the default held.
    m_numbers = defaults();
    m_showSubWindow = false;
    const Texts texts = textsOf(m_numbers);
    outcome = saveSettings(texts);
    return texts;
}
