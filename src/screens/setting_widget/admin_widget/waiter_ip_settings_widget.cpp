/*
 * Loads the stored address into an input field and writes it back only on a click of the save
 * button, whose handler passes the result of saveIpAddress to the shell to show.
 */
#include "screens/setting_widget/admin_widget/waiter_ip_settings_widget.h"

#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "state/setting_widget/admin_widget/waiter_ip_settings_widget_state.h"
#include "shell/shell_events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

WaiterIpSettingsWidget::WaiterIpSettingsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("WaiterIpSettingsWidget");
    auto* layout = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->addWidget(AdminControls::heading(QStringLiteral("🖧  ") + tr("Waiter IP Address"), card));
    auto* row = new QHBoxLayout();
    m_field = AdminControls::input(tr("Enter IP (e.g. 192.168.1.100)"), QString(),
                                   Qt::ImhFormattedNumbersOnly, false, card);
    m_field->setText(QString::fromStdString(WaiterIpSettingsWidgetState::loadIpAddress()));
    row->addWidget(m_field);
    auto* save = new QToolButton(card);
    save->setText(QStringLiteral("💾"));
    save->setToolTip(tr("Save"));
    save->setObjectName("Waiter IP Address");
    // The field is read at the moment of the click, so the latest entry is passed on as typed;
    // leaving the page without a click keeps the stored address as it was.
    connect(save, &QToolButton::clicked, this, [this] {
        ShellEvents::installed().show(
            WaiterIpSettingsWidgetState::saveIpAddress(m_field->text().toStdString()));
    });
    row->addWidget(save);
    column->addLayout(row);
    layout->addWidget(card);
    layout->addStretch();
}
