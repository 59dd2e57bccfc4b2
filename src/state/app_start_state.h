#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <string>

class Settings;

// The start-up decisions: which window the process arguments start, and which
// store the settings open before the main window's first screen.
class AppStartState {
public:
    using Step = std::function<QCoro::Task<void>()>;

    // What the decisions act on; each one left empty is the real one.
    struct Collaborators {
        // Starts the process's SQL Server connection from the saved server
        // settings, without waiting for the server's answer.
        Step connectSqlServer;
        // Opens the local database file; throws when it cannot be opened.
        Step openLocalStore;
        Settings* settings = nullptr; // the settings store of the process
    };

    // The window the arguments start: with "multi_window", a window id and a
    // JSON object text the customer display (an empty object for no text or
    // for one that is not a JSON object); otherwise the main window.
    struct Launch {
        bool customerWindow = false;
        int windowId = 0;
        Json arguments = Json::object();
    };

    enum class Store {
        local,     // the local database file is open
        sqlServer, // the SQL Server connection was started
        none,      // SQL Server chosen without address, port or database
        failed,    // the local database file cannot be opened
    };
    struct StoreOpening {
        Store store = Store::none;
        std::string failure; // why the local file cannot be opened
    };

    // With the real collaborators.
    AppStartState();
    explicit AppStartState(Collaborators with);

    static Launch launchFor(const QStringList& arguments);

    // Opens the store that `selectedServer` chooses: "SQL Server" starts its
    // connection when address, port (unset counts as 1433) and database name
    // are all set, and opens nothing otherwise; any other value opens the
    // local file and waits for it.
    QCoro::Task<StoreOpening> openStore();

private:
    Collaborators m_with;
};
