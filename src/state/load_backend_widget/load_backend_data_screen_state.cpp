/*
 * Works out once which load tabs a user sees and keeps the position of the selected one. The
 * constructor copies the entries that are not hidden into m_visible; select and selectedTab then
 * work on that list, which does not change afterwards.
 */
#include "state/load_backend_widget/load_backend_data_screen_state.h"

#include "helpers/app_globals.h"

#include <algorithm>

// The list passed on names the tabs to leave out: a key found in it takes its tab away.
LoadBackendDataScreenState::LoadBackendDataScreenState(QObject* parent)
    : LoadBackendDataScreenState(AppGlobals::userRoles, parent) {}

LoadBackendDataScreenState::LoadBackendDataScreenState(const std::vector<std::string>& hidden,
                                                       QObject* parent)
    : QObject(parent) {
    // The list changes only at a login, so the visible tabs are fixed here.
    for (const LoadTabEntry& entry : entries())
        if (std::find(hidden.begin(), hidden.end(), entry.hiddenKey) == hidden.end())
            m_visible.push_back(entry);
}

const std::vector<LoadTabEntry>& LoadBackendDataScreenState::entries() {
    static const std::vector<LoadTabEntry> tabs = {
        {"Business Locations", "businessLocation", LoadTab::businessLocations},
        {"Product", "product", LoadTab::product},
        {"Payment Methods", "paymentMethod", LoadTab::paymentMethods},
        {"Contact", "contact", LoadTab::contact},
        {"Expense", "expense", LoadTab::expense},
        {"Table", "table", LoadTab::table},
        {"Waiter", "waiter", LoadTab::waiter},
        {"Taxonomy", "taxonomy", LoadTab::taxonomy},
        {"Type of Service", "typeOfService", LoadTab::typeOfService},
        {"Location Price Group", "locationPriceGroup", LoadTab::locationPriceGroup},
        {"Brand", "brand", LoadTab::brand},
        {"Unit", "unit", LoadTab::unit},
        {"Warranties", "warranties", LoadTab::warranties},
    };
    return tabs;
}

// The pointer leads into m_visible and is good as long as this object lives.
const LoadTabEntry* LoadBackendDataScreenState::selectedTab() const {
    if (m_visible.empty())
        return nullptr;
    return &m_visible[static_cast<size_t>(m_selected)];
}

bool LoadBackendDataScreenState::select(int position) {
    // Positions skip hidden tabs: with "product" hidden, position 1 is Payment Methods. When no
    // tab is visible, 0 is refused as the current position and the others as out of range.
    if (position == m_selected || position < 0 || position >= static_cast<int>(m_visible.size()))
        return false;
    m_selected = position;
    emit selectedChanged(position);
    return true;
}
