#pragma once

#include <QWidget>

class FeaturesSettingWidgetState;
class QCheckBox;

// "Features Setting": whether the push-notification socket is used.
class FeaturesSettingWidget : public QWidget {
    Q_OBJECT
public:
    explicit FeaturesSettingWidget(QWidget* parent = nullptr);

private:
    FeaturesSettingWidgetState* m_state;
    QCheckBox* m_box;
};
