#pragma once

#include "model/waiter_model.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The "Permission Setting" panel: the terminal's business type and, per staff
// member, the declined permission keys ("decline_<id>"). Every change is
// written at once; changes to one list apply in the order they are made, as
// each reads and writes the list with no wait in between.
class POSPermissionsWidgetState : public QObject {
    Q_OBJECT
public:
    using StaffSource = std::function<QCoro::Task<std::vector<WaiterModel>>()>;

    // staff: WaiterController::getWaiters when empty.
    explicit POSPermissionsWidgetState(StaffSource staff = {}, QObject* parent = nullptr);

    static const std::vector<std::string>& mainScreenKeys();
    static const std::vector<std::string>& topBarNavigationKeys();
    static const std::vector<std::string>& topBarSettingsKeys();
    // Parent keys with their child keys, in order.
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& subPermissions();
    static std::string getPermissionDisplayName(const std::string& key);
    // Whether a section row is left out for the business type.
    static bool isHiddenFor(const std::string& key, const std::string& appType);

    const std::string& appType() const { return m_appType; }
    const std::vector<WaiterModel>& staff() const { return m_staff; }
    const std::optional<std::string>& selectedStaffId() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    bool isDeclined(const std::string& key) const;
    const std::map<std::string, bool>& switchStates() const { return m_switches; }

    void loadAppType();
    // Reads the staff and selects the first member.
    QCoro::Task<void> loadStaff();
    void selectStaff(const std::string& id);
    void updatePermission(const std::string& key, bool declined);
    void saveAppType(const std::string& type);

signals:
    void changed();

private:
    void initializePermissions();
    void loadDeclinedPermissions();

    StaffSource m_staffSource;
    std::string m_appType = "retail";
    std::vector<WaiterModel> m_staff;
    std::optional<std::string> m_selected;
    bool m_loading = false;
    std::map<std::string, bool> m_switches;
};
