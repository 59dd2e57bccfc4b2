/*
 * Builds one card for each of two passwords, each with its own field and save button but a shared
 * save path. A click passes the card's settings key, title and field to _savePassword, which
 * awaits the write and then reports the outcome. The widget itself keeps no password and no
 * pointer to the fields.
 */
#include "screens/setting_widget/admin_widget/password_settings_widget.h"

#include "helpers/settings_keys.h"
#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "state/setting_widget/admin_widget/password_settings_widget_state.h"
#include "shell/shell_events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

PasswordSettingsWidget::PasswordSettingsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("PasswordSettingsWidget");
    auto* layout = new QVBoxLayout(this);
    _buildPasswordCard(layout, QStringLiteral("⚙"), SettingsKeys::adminSettingPassword,
                       tr("Admin Setting Password"));
    _buildPasswordCard(layout, QStringLiteral("🗑"), SettingsKeys::deleteDataPassword,
                       tr("Delete Data Password"));
    layout->addStretch();
}

// The key says which setting the card writes. The title serves as the heading, as the save
// button's object name and, with " field" added, as the input's.
void PasswordSettingsWidget::_buildPasswordCard(QVBoxLayout* layout, const QString& icon, const char* key,
                                                const QString& title) {
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->addWidget(AdminControls::heading(icon + "  " + title, card));
    auto* row = new QHBoxLayout();
    auto* field = AdminControls::input(tr("Enter password"), QString(), Qt::ImhNone, true, card);
    // Both cards use the same hint and no label, so the name given by AdminControls::input would
    // be the same for both.
    field->setObjectName(title + " field");
    row->addWidget(field);
    auto* save = new QToolButton(card);
    save->setText(QStringLiteral("💾"));
    save->setToolTip(tr("Save"));
    save->setObjectName(title);
    // The click handler runs long after this method has returned, so it holds its own copies
    // instead of the key pointer and the title reference.
    const std::string keyText = key;
    const std::string titleText = title.toStdString();
    connect(save, &QToolButton::clicked, this,
            [this, keyText, titleText, field] { _savePassword(keyText, titleText, field); });
    row->addWidget(save);
    column->addLayout(row);
    layout->addWidget(card);
}

// Key and title are taken by value because a coroutine may resume after its caller has gone, when
// references would dangle.
QCoro::Task<void> PasswordSettingsWidget::_savePassword(std::string key, std::string title, AppInput* field) {
    QPointer<PasswordSettingsWidget> self(this);
    // The field is read while the arguments are built, before the first suspension, so the pointer
    // is not used after the wait.
    const ScreenOutcome outcome = co_await PasswordSettingsWidgetState::savePassword(
        std::move(key), std::move(title), field->text().toStdString());
    // The outcome goes through ShellEvents and needs nothing of this widget, so it is shown even
    // if the panel was closed meanwhile. The signal does need the widget, hence the check.
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->passwordSaved();
}
