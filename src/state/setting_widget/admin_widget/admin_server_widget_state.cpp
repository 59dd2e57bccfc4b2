/*
 * Carries the store choice and the SQL Server fields between the panel and the process settings.
 * loadSavedData takes over the saved choice and password; chooseServer and save both pass through
 * startSave, which puts the held password in place of an empty one, and saveServerData then writes
 * the settings and goes on to the connect. m_isOpen is true exactly while the current choice is
 * the SQL Server value, and openChanged is sent when that turns.
 */
#include "state/setting_widget/admin_widget/admin_server_widget_state.h"

#include "controller/sale_post_table_check.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_helper.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

AdminServerWidgetState::AdminServerWidgetState(std::string choice, std::function<void(std::string)> onChoice,
                                               QObject* parent)
    : AdminServerWidgetState(std::move(choice), std::move(onChoice), Collaborators(), parent) {}

// m_isOpen is computed from m_current, as choice has been moved from by then. This relies on
// m_current being declared before m_isOpen in the class.
AdminServerWidgetState::AdminServerWidgetState(std::string choice, std::function<void(std::string)> onChoice,
                                               Collaborators with, QObject* parent)
    : QObject(parent), m_with(with), m_onChoice(std::move(onChoice)), m_current(std::move(choice)),
      m_isOpen(m_current == SettingsKeys::sqlServerValue) {}

std::optional<ServerFields> AdminServerWidgetState::loadSavedData() {
    Settings& settings = Settings::instance();
    const auto selected = settings.getString(SettingsKeys::selectedServer);
    // Without a saved choice the one given to the constructor stays, and the held password is not
    // read.
    if (!selected)
        return std::nullopt;
    m_current = *selected;
    const bool open = m_current == SettingsKeys::sqlServerValue;
    if (open != m_isOpen) {
        m_isOpen = open;
        emit openChanged(open);
    }
    // An unset password is held as empty text, and a save with an empty field then removes the
    // setting.
    m_heldPassword = settings.getSealed(SettingsKeys::serverPassword).value_or("");
    ServerFields shown;
    shown.address = settings.getString(SettingsKeys::serverIpAddress, "");
    shown.port = settings.getString(SettingsKeys::serverPort, "");
    shown.database = settings.getString(SettingsKeys::serverDatabaseName, "");
    shown.username = settings.getString(SettingsKeys::serverUsername, "");
    return shown;
}

void AdminServerWidgetState::chooseServer(const std::string& choice, const ServerFields& typed) {
    if (choice == m_current)
        return;
    m_current = choice;
    const bool open = choice == SettingsKeys::sqlServerValue;
    if (open != m_isOpen) {
        m_isOpen = open;
        emit openChanged(open);
    }
    // The typed texts are dropped for the local store, but m_heldPassword is not touched, so
    // choosing SQL Server again writes the password back although its setting was removed in
    // between.
    startSave(choice, open ? typed : ServerFields());
    if (m_onChoice)
        m_onChoice(choice);
}

ScreenOutcome AdminServerWidgetState::save(const ServerFields& typed) {
    startSave(m_current, typed);
    return ScreenOutcome::message("Server data saved successfully!", MessageKind::success);
}

// A typed password replaces the held one, so the next save with an empty field uses the new text.
// For the local store neither step runs and the empty password goes through as it is.
void AdminServerWidgetState::startSave(const std::string& choice, ServerFields fields) {
    if (choice == SettingsKeys::sqlServerValue) {
        if (fields.password.empty())
            fields.password = m_heldPassword;
        else
            m_heldPassword = fields.password;
    }
    // Started, not awaited: the writes are done before it first waits, and
    // the connect it starts runs on by itself.
    saveServerData(m_with, choice, std::move(fields));
}

// Static and with its arguments by value, because nobody awaits it: the coroutine may still be
// connecting when the section that started it is gone.
QCoro::Task<void> AdminServerWidgetState::saveServerData(Collaborators with, std::string choice,
                                                         ServerFields fields) {
    Settings& settings = Settings::instance();
    const bool server = choice == SettingsKeys::sqlServerValue;
    settings.setString(SettingsKeys::selectedServer, choice);
    settings.setString(SettingsKeys::serverIpAddress, fields.address);
    // An unset port means 1433 at start-up and at a connect; an empty one
    // would make the next connect address "address," and no store open.
    settings.setString(SettingsKeys::serverPort,
                       server && fields.port.empty() ? SettingsKeys::serverPortDefault : fields.port);
    settings.setString(SettingsKeys::serverDatabaseName, fields.database);
    settings.setString(SettingsKeys::serverUsername, fields.username);
    // An empty text is not in protected form: every later read would warn.
    if (fields.password.empty())
        settings.remove(SettingsKeys::serverPassword);
    else
        settings.setSealed(SettingsKeys::serverPassword, fields.password);
    MSSQLConnection& connection = with.connection ? *with.connection : MSSQLConnection::instance();
    // The temporary helper lives until the awaited connect has ended, since the whole expression
    // spans the wait.
    co_await MSSQLHelper(connection, SalePostTableCheck::afterConnect).initializeConnection();
}
