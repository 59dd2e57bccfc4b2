#pragma once

#include <QWidget>

#include <array>

class DualScreenSettingsWidgetState;
class QCheckBox;
class QLineEdit;

// "Dual Settings": the customer window's frame and whether it opens at
// start; held until Save or Reset.
class DualScreenSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit DualScreenSettingsWidget(QWidget* parent = nullptr);

private:
    QLineEdit* _buildTextField(const QString& label);
    void showTexts(const std::array<std::string, 4>& texts);

    DualScreenSettingsWidgetState* m_state;
    std::array<QLineEdit*, 4> m_fields{};
    QCheckBox* m_show;
};
