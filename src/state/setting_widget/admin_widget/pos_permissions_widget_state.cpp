/*
 * Keeps one switch per permission for the selected staff member, where true means declined, and
 * stores the declined keys as one list per person. loadStaff fetches the people and selects the
 * first; selecting a person resets the switches and fills them from that person's list.
 * updatePermission changes one switch and the stored list together, and saveAppType applies a
 * preset through it. Views are told by a single changed signal without details, so they have to
 * read the state again.
 */
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"

#include "controller/waiter_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QPointer>

#include <algorithm>

namespace {

// Awaiting here keeps the controller alive in this coroutine until the answer is in; handing its
// task straight on would destroy the controller first.
QCoro::Task<std::vector<WaiterModel>> storedStaff() {
    WaiterController controller;
    co_return co_await controller.getWaiters();
}

// Each person's list has its own setting: the prefix directly followed by the id, such as "7".
std::string listKey(const std::string& staffId) {
    return std::string(SettingsKeys::declinePrefix) + staffId;
}

} // namespace

POSPermissionsWidgetState::POSPermissionsWidgetState(StaffSource staff, QObject* parent)
    : QObject(parent), m_staffSource(std::move(staff)) {
    // An empty function would throw when called in loadStaff, so the stored staff is the fallback.
    if (!m_staffSource)
        m_staffSource = storedStaff;
    // Has to come before the first load, because loadDeclinedPermissions sets only switches that
    // already exist.
    initializePermissions();
}

// The keys are also the texts written to each person's list. After renaming one here, entries
// saved under the old name no longer match a switch and are skipped on load.
const std::vector<std::string>& POSPermissionsWidgetState::mainScreenKeys() {
    static const std::vector<std::string> keys{"categories",
                                               "search",
                                               "categoriesSearchOptional",
                                               "addNewProduct",
                                               "changeOriginalPrice",
                                               "description",
                                               "discountByProduct",
                                               "unit",
                                               "discountOverall",
                                               "staff",
                                               "table",
                                               "paid",
                                               "placeOrder",
                                               "minimumProductInList",
                                               "warranties"};
    return keys;
}

const std::vector<std::string>& POSPermissionsWidgetState::topBarNavigationKeys() {
    static const std::vector<std::string> keys{"closeRegister", "runningOrder", "last10Sales",
                                               "nonSynced",     "stock",        "openDrawer",
                                               "weightScale",   "language",     "setting"};
    return keys;
}

// The three key lists share one map of switches, so a key must not occur in two of them;
// "settingMenu" stands here because "setting" is taken by the navigation list.
const std::vector<std::string>& POSPermissionsWidgetState::topBarSettingsKeys() {
    static const std::vector<std::string> keys{"expense",    "purchase",       "customerDue", "product",
                                               "cashDrawer", "kitchenDisplay", "settingMenu", "loadData",
                                               "backOffice", "logOut"};
    return keys;
}

// Each group name is itself a key of the top bar navigation. Child keys may repeat between groups,
// as "reprint" and "edit" do, and become unique only with the group name in front.
const std::vector<std::pair<std::string, std::vector<std::string>>>&
POSPermissionsWidgetState::subPermissions() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> groups{
        {"runningOrder", {"billSettle", "reprint", "customerCopy"}},
        {"last10Sales", {"edit", "delete", "reprint", "billModify"}},
        {"nonSynced", {"edit", "delete", "sync", "syncOverall"}},
    };
    return groups;
}

std::string POSPermissionsWidgetState::getPermissionDisplayName(const std::string& key) {
    static const std::map<std::string, std::string> labels{
        {"categories", "Categories"},
        {"search", "Search"},
        {"categoriesSearchOptional", "Categories + Search Optional"},
        {"addNewProduct", "Add New Product"},
        {"changeOriginalPrice", "Change Original Price"},
        {"description", "Description"},
        {"discountByProduct", "Discount by Product"},
        {"unit", "Unit"},
        {"discountOverall", "Discount Overall"},
        {"staff", "Staff"},
        {"table", "Table"},
        {"paid", "Paid"},
        {"placeOrder", "Place Order"},
        {"minimumProductInList", "Minimum Product in List"},
        {"warranties", "Warranties"},
        {"closeRegister", "Close Register"},
        {"runningOrder", "Running Order"},
        {"last10Sales", "Last 10 Sales"},
        {"nonSynced", "Non-Synced"},
        {"stock", "Stock"},
        {"openDrawer", "Open Drawer"},
        {"weightScale", "Weight Scale"},
        {"language", "Language"},
        {"setting", "Setting"},
        {"expense", "Expense"},
        {"purchase", "Purchase"},
        {"customerDue", "Customer Due"},
        {"product", "Product"},
        {"cashDrawer", "Cash Drawer"},
        {"kitchenDisplay", "Kitchen Display"},
        {"settingMenu", "Setting"},
        {"loadData", "Load Data"},
        {"backOffice", "Back Office"},
        {"logOut", "Log Out"},
        {"billSettle", "Bill Settle"},
        {"reprint", "Reprint"},
        {"customerCopy", "Customer's Copy"},
        {"edit", "Edit"},
        {"delete", "Delete"},
        {"billModify", "Bill Modify"},
        {"sync", "Sync"},
        {"syncOverall", "Sync Overall"},
    };
    // Children are looked up without their group: "reprint" gives "Reprint", while
    // "runningOrder_reprint" is not in the map and comes back unchanged, as does any unknown key.
    const auto it = labels.find(key);
    return it == labels.end() ? key : it->second;
}

// The hidden keys are the same ones that saveAppType declines for that type, so the two must be
// changed together. A type other than these two hides nothing.
bool POSPermissionsWidgetState::isHiddenFor(const std::string& key, const std::string& appType) {
    if (appType == "restaurant")
        return key == "unit" || key == "warranties";
    if (appType == "retail")
        return key == "table" || key == "kitchenDisplay";
    return false;
}

// Sets up 45 switches, all allowed: 15 for the main screen, 9 and 10 for the top bar, and 11
// children.
void POSPermissionsWidgetState::initializePermissions() {
    m_switches.clear();
    for (const auto* keys : {&mainScreenKeys(), &topBarNavigationKeys(), &topBarSettingsKeys()})
        for (const std::string& key : *keys)
            m_switches[key] = false;
    // The joined form, such as "last10Sales_edit", is the key that isDeclined and updatePermission
    // expect for a child.
    for (const auto& [parent, children] : subPermissions())
        for (const std::string& child : children)
            m_switches[parent + "_" + child] = false;
}

// A key without a switch counts as allowed, and find avoids adding it to the map.
bool POSPermissionsWidgetState::isDeclined(const std::string& key) const {
    const auto it = m_switches.find(key);
    return it != m_switches.end() && it->second;
}

void POSPermissionsWidgetState::loadAppType() {
    // With nothing saved the login applies the retail defaults, so that is
    // what the panel marks; nothing is written until a card is tapped.
    m_appType = Settings::instance().getString(SettingsKeys::permissionAppType, "retail");
    emit changed();
}

QCoro::Task<void> POSPermissionsWidgetState::loadStaff() {
    QPointer<POSPermissionsWidgetState> self(this);
    m_loading = true;
    emit changed();
    // The coroutine keeps its own copy of the function: captures of a lambda coroutine live in the
    // function object, which must last through the wait even if this object is destroyed.
    StaffSource source = m_staffSource;
    std::vector<WaiterModel> staff;
    // A failed load goes on with an empty staff list, so the loading flag below is still cleared.
    try {
        staff = co_await source();
    } catch (const std::exception& e) {
        Log::line(std::string("Error loading staff: ") + e.what());
    }
    if (!self)
        co_return;
    m_staff = std::move(staff);
    m_loading = false;
    // The number is turned into text because the selection is also the tail of the settings key.
    // The declined list is loaded before the signal, so views do not see the new person with old
    // switches.
    if (!m_staff.empty()) {
        m_selected = std::to_string(m_staff.front().id);
        loadDeclinedPermissions();
    }
    emit changed();
}

void POSPermissionsWidgetState::selectStaff(const std::string& id) {
    m_selected = id;
    loadDeclinedPermissions();
    emit changed();
}

// Sends no signal itself; loadStaff and selectStaff do so once the selection and switches agree.
void POSPermissionsWidgetState::loadDeclinedPermissions() {
    if (!m_selected)
        return;
    // Cleared first, as the stored list names only declined keys; without this the previous
    // person's declines would carry over.
    for (auto& [key, declined] : m_switches)
        declined = false;
    const auto stored =
        Settings::instance().getStringList(listKey(*m_selected)).value_or(std::vector<std::string>());
    for (const std::string& key : stored)
        if (auto it = m_switches.find(key); it != m_switches.end())
            it->second = true;
}

// Does nothing without a selected person, since there is no list to write to.
void POSPermissionsWidgetState::updatePermission(const std::string& key, bool declined) {
    if (!m_selected)
        return;
    m_switches[key] = declined;
    emit changed();
    Settings& settings = Settings::instance();
    const std::string storedKey = listKey(*m_selected);
    // The list is read again rather than rebuilt from the switches, so entries without a switch
    // survive: allowing "unit" in a list of "unit" and "x" leaves "x".
    std::vector<std::string> list = settings.getStringList(storedKey).value_or(std::vector<std::string>());
    const auto found = std::find(list.begin(), list.end(), key);
    // A key already listed is not added twice, and allowing one that is not listed leaves the list
    // as it is.
    if (declined && found == list.end())
        list.push_back(key);
    else if (!declined && found != list.end())
        list.erase(found);
    settings.setStringList(storedKey, list);
}

// The type is one setting for all staff, but the four switches change only for the selected
// person; with nobody selected just the type is saved.
void POSPermissionsWidgetState::saveAppType(const std::string& type) {
    Settings::instance().setString(SettingsKeys::permissionAppType, type);
    m_appType = type;
    emit changed();
    // Each preset also undoes the other: "restaurant" declines unit and warranties and allows
    // table and kitchenDisplay. Every type other than "restaurant" gets the reverse. The other
    // switches keep their values.
    const bool restaurant = type == "restaurant";
    updatePermission("unit", restaurant);
    updatePermission("warranties", restaurant);
    updatePermission("table", !restaurant);
    updatePermission("kitchenDisplay", !restaurant);
}
