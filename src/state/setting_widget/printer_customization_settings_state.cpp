/*
 * Holds one flag per switch and writes a switch through to the settings when it changes.
 * switches() is the single table: m_values is sized from it and shares its order, so a row added
 * there gets its flag, load and save as well.
 */
#include "state/setting_widget/printer_customization_settings_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

const std::vector<PrinterCustomizationSettingsState::Switch>& PrinterCustomizationSettingsState::switches() {
    static const std::vector<Switch> all{
        {SettingsKeys::printShowTotalItems, "Total Items (عدد الأصناف)"},
        {SettingsKeys::printShowTotalQuantity, "Total Quantity (الكمية الإجمالية)"},
        {SettingsKeys::printShowSubtotal, "Subtotal (الإجمالي الفرعي)"},
        {SettingsKeys::printShowDiscount, "Discount (الخصم)"},
        {SettingsKeys::printShowGivenAmount, "Given Amount (المبلغ المستلم)"},
        {SettingsKeys::printShowChangeReturn, "Change Return (المبلغ المرجع)"},
        {SettingsKeys::printShowFinalTotal, "Total (المجموع النهائي)"},
    };
    return all;
}

PrinterCustomizationSettingsState::PrinterCustomizationSettingsState(QObject* parent)
    : QObject(parent), m_values(switches().size(), true) {}

void PrinterCustomizationSettingsState::open() {
    _loadSettings();
}

void PrinterCustomizationSettingsState::_loadSettings() {
    Settings& settings = Settings::instance();
    for (size_t i = 0; i < switches().size(); ++i)
        m_values[i] = settings.getBool(switches()[i].key, true);
    emit changed();
}

int PrinterCustomizationSettingsState::indexOf(const std::string& key) const {
    // Compares the text, not the pointers, since key is a std::string. The Discount switch, fourth
    // in the table, gives 3; a key outside the table gives -1.
    for (size_t i = 0; i < switches().size(); ++i)
        if (key == switches()[i].key)
            return static_cast<int>(i);
    return -1;
}

bool PrinterCustomizationSettingsState::value(const std::string& key) const {
    const int index = indexOf(key);
    // The test on index comes first, so m_values is never read at -1.
    return index < 0 || m_values[index];
}

void PrinterCustomizationSettingsState::setValue(const std::string& key, bool on) {
    const int index = indexOf(key);
    if (index < 0)
        return;
    // Listeners see the new flag before it is stored; an unknown key is neither kept nor written.
    m_values[index] = on;
    emit changed();
    _saveSetting(key, on);
}

void PrinterCustomizationSettingsState::_saveSetting(const std::string& key, bool on) {
    Settings::instance().setBool(key, on);
}
