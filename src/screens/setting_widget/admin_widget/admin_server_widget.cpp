/*
 * Shows the store choice and connection fields, with the state object deciding what is chosen and
 * whether the fields are open. A radio click hands the choice and the typed fields to the state,
 * then showOpen redraws from what the state reports. Save sends the same typed fields and shows
 * the outcome it gets back. The address is also written through to a string owned outside the
 * widget as it is typed.
 */
#include "screens/setting_widget/admin_widget/admin_server_widget.h"

#include "helpers/settings_keys.h"
#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "state/setting_widget/admin_widget/admin_server_widget_state.h"
#include "shell/shell_events.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

AdminServerWidget::AdminServerWidget(std::string choice, std::function<void(std::string)> onChoice,
                                     std::string& address, QWidget* parent)
    : QWidget(parent), m_state(new AdminServerWidgetState(std::move(choice), std::move(onChoice), {}, this)),
      m_address(address) {
    setObjectName("AdminServerWidget");
    auto* layout = new QVBoxLayout(this);

    auto* radios = new QHBoxLayout();
    m_local = new QRadioButton(SettingsKeys::localStoreValue, this);
    m_local->setObjectName(SettingsKeys::localStoreValue);
    m_server = new QRadioButton(SettingsKeys::sqlServerValue, this);
    m_server->setObjectName(SettingsKeys::sqlServerValue);
    // The radios follow the state's choice, which may be neither of them.
    m_local->setAutoExclusive(false);
    // Without auto-exclusion Qt neither unchecks the other radio nor stops a click from unchecking
    // the current one, so showOpen must set both after each click.
    m_server->setAutoExclusive(false);
    radios->addWidget(m_local);
    radios->addWidget(m_server);
    radios->addStretch();
    layout->addLayout(radios);

    m_fields = new QWidget(this);
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    m_addressInput = AdminControls::input(tr("Enter Server IP Address"), tr("Server IP Address"),
                                          Qt::ImhFormattedNumbersOnly, false, m_fields);
    m_port = AdminControls::input(tr("Enter Port (default is 1433)"), tr("Port"), Qt::ImhDigitsOnly, false,
                                  m_fields);
    m_database =
        AdminControls::input(tr("Enter Database Name"), tr("Database Name"), Qt::ImhNone, false, m_fields);
    m_username = AdminControls::input(tr("Enter Username"), tr("Username"), Qt::ImhNone, false, m_fields);
    // The saved password is never shown back: an empty field keeps it.
    m_password = AdminControls::input(tr("Enter Password"), tr("Password"), Qt::ImhNone, true, m_fields);
    for (AppInput* input : {m_addressInput, m_port, m_database, m_username, m_password})
        fields->addWidget(input);
    layout->addWidget(m_fields);
    // Filled before the connect below, so putting the caller's own text in the field does not
    // write it back.
    m_addressInput->setText(QString::fromStdString(m_address));
    connect(m_addressInput, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_address = text.toStdString(); });

    layout->addWidget(AdminControls::button(
                          tr("Save"), ButtonType::primary, ButtonSize::normal,
                          [this] { ShellEvents::installed().show(m_state->save(typed())); }, this),
                      0, Qt::AlignLeft);
    layout->addStretch();

    connect(m_state, &AdminServerWidgetState::openChanged, this, &AdminServerWidget::showOpen);
    showOpen(m_state->isOpen());
    // An empty result leaves the fields as they are, with the address still the caller's. With a
    // result, setting the address field also updates m_address, since textChanged is already
    // connected.
    if (const auto shown = m_state->loadSavedData()) {
        m_addressInput->setText(QString::fromStdString(shown->address));
        m_port->setText(QString::fromStdString(shown->port));
        m_database->setText(QString::fromStdString(shown->database));
        m_username->setText(QString::fromStdString(shown->username));
        // Loading may have changed the state's choice, so the radios and fields are drawn again.
        showOpen(m_state->isOpen());
    }
    // clicked fires for the user's clicks and not for setChecked, so showOpen can set the radios
    // without choosing a server again.
    connect(m_local, &QRadioButton::clicked, this, [this] {
        m_state->chooseServer(SettingsKeys::localStoreValue, typed());
        showOpen(m_state->isOpen());
    });
    connect(m_server, &QRadioButton::clicked, this, [this] {
        m_state->chooseServer(SettingsKeys::sqlServerValue, typed());
        showOpen(m_state->isOpen());
    });
}

// Takes the texts as they stand, without trimming or checks. The order must match the members of
// ServerFields, because they are filled by position.
ServerFields AdminServerWidget::typed() const {
    return ServerFields{m_addressInput->text().toStdString(), m_port->text().toStdString(),
                        m_database->text().toStdString(), m_username->text().toStdString(),
                        m_password->text().toStdString()};
}

// The fields follow the open flag, while the radios follow the state's current server. The two are
// read apart, and both radios stay unchecked when the server is neither known value.
void AdminServerWidget::showOpen(bool open) {
    m_fields->setVisible(open);
    const bool server = m_state->currentServer() == SettingsKeys::sqlServerValue;
    m_server->setChecked(server);
    m_local->setChecked(m_state->currentServer() == SettingsKeys::localStoreValue);
}
