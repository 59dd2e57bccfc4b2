/*
 * Keeps the chosen admin section as an index into a fixed list of labels and signals a change only
 * when the index really moves.
 */
#include "state/setting_widget/admin_tab_state.h"

#include "helpers/settings_keys.h"

AdminTabState::AdminTabState(QObject* parent)
    : QObject(parent), m_storeChoice(SettingsKeys::localStoreValue) {}

const QStringList& AdminTabState::labels() {
    static const QStringList list{"Choose Server",       "API Credentials",  "Connect Printer",
                                  "Image Upload",        "Dual Settings",    "Product Settings",
                                  "Print Customization", "Features Setting", "Password Setting",
                                  "Permission Setting",  "Waiter IP"};
    return list;
}

void AdminTabState::select(int index) {
    // With eleven labels the valid indexes are 0 to 10; an 11 is dropped without a signal.
    if (index == m_selected || index < 0 || index >= labels().size())
        return;
    m_selected = index;
    emit selectedChanged(index);
}
