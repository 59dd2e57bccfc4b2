#pragma once

#include <QWidget>

#include <vector>

class PrinterCustomizationSettingsState;
class QCheckBox;

// The admin section "Print Customization": seven switches choosing the total
// lines of the customer receipt, each named by its setting key. Thin over
// PrinterCustomizationSettingsState.
class PrinterCustomizationSettings : public QWidget {
    Q_OBJECT
public:
    explicit PrinterCustomizationSettings(QWidget* parent = nullptr);

    PrinterCustomizationSettingsState* state() const { return m_state; }

private:
    QCheckBox* _buildSettingSwitch(const char* key, const QString& label, bool isLastItem = false);
    void redraw();

    PrinterCustomizationSettingsState* m_state;
    std::vector<QCheckBox*> m_switches;
};
