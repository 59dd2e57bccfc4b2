/*
 * Ties one check box to a stored feature setting: the saved value is loaded into the box first,
 * and from then on each toggle is saved and its outcome shown.
 */
#include "screens/setting_widget/admin_widget/features_setting_widget.h"

#include "state/setting_widget/admin_widget/features_setting_widget_state.h"
#include "shell/shell_events.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

FeaturesSettingWidget::FeaturesSettingWidget(QWidget* parent)
    : QWidget(parent), m_state(new FeaturesSettingWidgetState(this)) {
    setObjectName("FeaturesSettingWidget");
    auto* layout = new QVBoxLayout(this);
    m_box = new QCheckBox(tr("Enable WebSocket Notification"), this);
    m_box->setObjectName("Enable WebSocket Notification");
    layout->addWidget(m_box);
    auto* subtitle =
        new QLabel(tr("Toggle to enable or disable WebSocket-based real-time notifications."), this);
    subtitle->setStyleSheet("color: #757575;");
    layout->addWidget(subtitle);
    layout->addStretch();
    m_state->loadFeatureSettings();
    m_box->setChecked(m_state->enabled());
    // Connected after setChecked on purpose. The other way round, opening the panel with the
    // feature enabled would save it again and show a message.
    connect(m_box, &QCheckBox::toggled, this,
            [this](bool on) { ShellEvents::installed().show(m_state->saveFeatureSettings(on)); });
}
