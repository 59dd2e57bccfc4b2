#pragma once

#include "shell/screen_outcome.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <string>

class MSSQLConnection;

// The texts of the "Choose Server" fields.
struct ServerFields {
    std::string address;
    std::string port;
    std::string database;
    std::string username;
    std::string password;
    bool operator==(const ServerFields&) const = default;
};

// The "Choose Server" section: the store choice and the SQL Server settings.
// A radio saves at once; "Save" saves what the fields hold. The saved password
// is never shown: the section holds it, and an empty password field stands
// for it, so saving again (also after choosing the local store) keeps it.
class AdminServerWidgetState : public QObject {
    Q_OBJECT
public:
    // The settings are the process's store, which the connect reads too.
    struct Collaborators {
        MSSQLConnection* connection = nullptr; // the shared connection when null
    };

    AdminServerWidgetState(std::string choice, std::function<void(std::string)> onChoice,
                           QObject* parent = nullptr);
    AdminServerWidgetState(std::string choice, std::function<void(std::string)> onChoice, Collaborators with,
                           QObject* parent = nullptr);

    const std::string& currentServer() const { return m_current; }
    bool isOpen() const { return m_isOpen; }

    // Reads the saved settings. Only with a saved choice: that choice, and the
    // fields to show (the password always empty); else nothing.
    std::optional<ServerFields> loadSavedData();

    // A radio: only a choice that is not the current one reacts. Saves the
    // choice (the local store with five empty texts) without a message and
    // tells the admin tab.
    void chooseServer(const std::string& choice, const ServerFields& typed);
    // "Save": starts the save and answers its message at once, before the writes end.
    ScreenOutcome save(const ServerFields& typed);

    // Writes the six settings in order (the password sealed, an empty port as
    // the default port), then starts a connect when the four values are there.
    static QCoro::Task<void> saveServerData(Collaborators with, std::string choice, ServerFields fields);

signals:
    void openChanged(bool open);

private:
    void startSave(const std::string& choice, ServerFields fields);

    Collaborators m_with;
    std::function<void(std::string)> m_onChoice;
    std::string m_current;
    bool m_isOpen = false;
    std::string m_heldPassword;
};
