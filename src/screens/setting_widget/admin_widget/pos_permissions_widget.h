#pragma once

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class POSPermissionsWidgetState;
class QVBoxLayout;

// "Permission Setting": the business type, the staff choice and, for the
// chosen member, one switch per permission (on = declined), written at once.
class POSPermissionsWidget : public QWidget {
    Q_OBJECT
public:
    // state: a state made by the caller (tests); a real one when null.
    explicit POSPermissionsWidget(POSPermissionsWidgetState* state = nullptr, QWidget* parent = nullptr);

    POSPermissionsWidgetState* state() const { return m_state; }

private:
    void rebuild();
    QWidget* _buildAppTypeSelector();
    QWidget* _buildStaffDropdown();
    QWidget* _buildPermissionSection(const QString& title, const std::vector<std::string>& keys);
    QWidget* _buildSubPermissions();
    QWidget* permissionTile(const std::string& key, const QString& label, QWidget* parent);

    POSPermissionsWidgetState* m_state;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
    // Which cards are open (three sections, the sub-permissions card, its three
    // groups), kept across redraws.
    std::array<bool, 7> m_expanded{};
};
