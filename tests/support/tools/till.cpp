// One till as a process of its own, for the tests that run two tills on one
// store: it reads a command a line from its standard input and answers each
// with lines on its standard output, the last one "done <command>". Not part
// of the product.
//
//   till --home DIR [--back-office URL] [--mssql STAND_IN_FILE [--no-applock]
//                   [--write-delay MS] [--lose-link-after INSERTS]]
//
// --back-office: signs the till in to the fake back office at URL (its demo
// credentials in the chosen store, its demo token), as a cashier's till is.
// --home: the till's data folder (settings, key file, local store), shared
// with another till or its own. --mssql: the SQL Server stand-in's file that
// the tills share; the till chooses SQL Server and signs in with the fake
// back office's demo token. Without it the till uses the local store of its
// folder as it is. --no-applock: this till's stand-in grants every
// application lock at once, to show what the invoice lock prevents.
// --write-delay: each transaction's first write on this till's stand-in
// waits that many milliseconds, widening the window between a sale's
// reading of the newest number and its insert. --lose-link-after: after
// that many INSERTs this till's link to the stand-in is lost (every
// statement fails as over a dropped connection).
//
// Commands: "sync-all" (the unsynchronised list's "Sync All"), "unknown"
// (the invoice numbers listed as "answer unknown", one line "unknown" and
// the numbers), "store N" (stores N sales one after another, a line
// "stored <id> <invoice number>" for each, "not-stored" for a failure),
// "load-products" (the product tab's "Load From Online", a line "storing"
// once its first record is stored), "delete-products" (the product tab's
// "Delete All"), "cut-load" (one line "cut-load" and what the product tab
// says of a load cut short, nothing when it says nothing), "sign-in" (the
// login form's, with the fake back office's demo cashier), "load-all" (every
// tab of the load-data screen loaded from online, the first location
// chosen), "quit". Every message the till would show is written as
// "said <kind> <text>". The real program started on a folder after
// "sign-in" and "load-all" opens the sales screen at once.
#include "process_mssql.h"
#include "recording_shell_events.h"

#include "stored_orders.h"

#include "controller/auth_requirements_controller.h"
#include "controller/sell_controller.h"
#include "controller/stored_api_credentials.h"
#include "fake_back_office.h"
#include "helpers/app_paths.h"
#include "helpers/password_hash.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "state/load_backend_widget/business_locations_api_widget_state.h"
#include "state/load_backend_widget/product_api_widget_state.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"
#include "state/login_screen_state.h"
#include "state/non_sync/non_sync_page_state.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::success:
        return "success";
    case MessageKind::error:
        return "error";
    case MessageKind::warning:
        return "warning";
    case MessageKind::information:
        break;
    }
    return "information";
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class TellingShell : public RecordingShellEvents {
public:
    void showMessage(const std::string& text, MessageKind kind, int durationMs = 0,
                     const std::string& topic = {}) override {
        RecordingShellEvents::showMessage(text, kind, durationMs, topic);
        say(std::string("said ") + kindName(kind) + " " + text);
    }
};

// What a screen would show of an outcome, as the till says it.
void tell(const ScreenOutcome& outcome) {
    if (!outcome.isDone())
        ShellEvents::installed().showMessage(outcome.text(), outcome.kind());
}

QCoro::Task<void> run(std::string command) {
    if (command == "sync-all") {
        NonSyncPageState list;
        co_await list._fetchSells();
        co_await list._syncAllOrders();
    } else if (command == "unknown") {
        NonSyncPageState list;
        co_await list._fetchSells();
        std::string line = "unknown";
        for (const SellModel& sell : list.unknownSells())
            line += " " + sell.invoiceNo;
        say(line);
    } else if (command.rfind("store ", 0) == 0) {
        const int count = std::atoi(command.c_str() + 6);
        for (int i = 0; i < count; ++i) {
            SellModel sale = orderSale(2, {orderLine(1, 101, 1 + i, 10)}, 0);
            const std::optional<StoredSell> stored =
                co_await SellController().insertCompleteSell(std::move(sale));
            std::string line = "not-stored";
            if (stored)
                line = "stored " + std::to_string(stored->sellId) + " " + stored->invoiceNumber;
            say(line);
        }
    } else if (command == "load-products") {
        ProductApiWidgetState tab;
        QObject::connect(&tab, &ProductApiWidgetState::countsChanged, &tab, [&tab] {
            if (tab.storedCount() == 1)
                say("storing");
        });
        tell(co_await tab.loadFromOnline());
    } else if (command == "delete-products") {
        ProductApiWidgetState tab;
        co_await tab.deleteAll();
    } else if (command == "cut-load") {
        const std::string notice = ProductApiWidgetState().cutLoadNotice();
        say(notice.empty() ? "cut-load" : "cut-load " + notice);
    } else if (command == "sign-in") {
        LoginScreenState login;
        tell(co_await login.handleLogin(FakeBackOffice::demoUsername, FakeBackOffice::demoPassword));
    } else if (command == "load-all") {
        BusinessLocationsApiWidgetState locations;
        tell(co_await locations.loadFromOnline());
        for (const ReferenceTabKind* kind :
             {&ReferenceTabKinds::paymentMethods, &ReferenceTabKinds::contacts, &ReferenceTabKinds::expenseCategories,
              &ReferenceTabKinds::tables, &ReferenceTabKinds::waiters, &ReferenceTabKinds::taxonomies,
              &ReferenceTabKinds::typesOfService, &ReferenceTabKinds::locationPriceGroups,
              &ReferenceTabKinds::brands, &ReferenceTabKinds::units, &ReferenceTabKinds::warranties}) {
            ReferenceApiWidgetState tab(*kind);
            tell(co_await tab.loadFromOnline());
        }
        ProductApiWidgetState products;
        tell(co_await products.loadFromOnline());
    } else if (command == "quit") {
        QCoreApplication::quit();
    } else {
        say("error unknown command " + command);
    }
    say("done " + command);
}

// Runs the commands one after another, in the order they came.
class Commands : public QObject {
public:
    void add(std::string command) {
        m_pending.push_back(std::move(command));
        if (!m_running)
            next();
    }

private:
    void next() {
        if (m_pending.empty()) {
            m_running = false;
            return;
        }
        m_running = true;
        std::string command = std::move(m_pending.front());
        m_pending.pop_front();
        run(std::move(command)).then([this] { next(); });
    }

    std::deque<std::string> m_pending;
    bool m_running = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string home;
    std::string standIn;
    std::string backOffice;
    bool applicationLocking = true;
    int writeDelayMs = 0;
    std::optional<long long> linkInserts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
        } else if (std::strcmp(argv[i], "--back-office") == 0 && i + 1 < argc) {
            backOffice = argv[++i];
        } else if (std::strcmp(argv[i], "--mssql") == 0 && i + 1 < argc) {
            standIn = argv[++i];
        } else if (std::strcmp(argv[i], "--no-applock") == 0) {
            applicationLocking = false;
        } else if (std::strcmp(argv[i], "--write-delay") == 0 && i + 1 < argc) {
            writeDelayMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--lose-link-after") == 0 && i + 1 < argc) {
            linkInserts = std::atoll(argv[++i]);
        } else {
            std::fprintf(
                stderr, "usage: till --home DIR [--back-office URL] [--mssql STAND_IN_FILE [--no-applock] "
                "[--write-delay MS] [--lose-link-after INSERTS]]\n");
            return 2;
        }
    }
    if (home.empty()) {
        std::fprintf(stderr, "till: --home is required\n");
        return 2;
    }
    AppPaths::setSupportDirOverride(home);
    PasswordHash::setFastProfile(true);
    StoredApiCredentials credentials;
    ApiCredentials::install(&credentials);
    TellingShell shell;
    ShellEvents::install(&shell);
    std::unique_ptr<ProcessMSSQL> server;
    if (!standIn.empty()) {
        server = std::make_unique<ProcessMSSQL>(standIn);
        server->standIn().setApplicationLocking(applicationLocking);
        server->standIn().setFirstWriteDelay(std::chrono::milliseconds(writeDelayMs));
        server->standIn().loseLinkAfterInserts(linkInserts);
        Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
        Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
        Settings::instance().flush();
    }
    if (!backOffice.empty()) {
        TaskRunner::waitFor(AuthRequirementsController().insertAuthData(
            backOffice, FakeBackOffice::demoClientId, FakeBackOffice::demoClientSecret));
        Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
        Settings::instance().flush();
    }

    Commands commands;
    // Lines are read on a thread of their own and run on the event loop.
    std::thread reader([&commands] {
        std::string line;
        while (std::getline(std::cin, line))
            QMetaObject::invokeMethod(
                &commands, [&commands, line] { commands.add(line); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    reader.detach();
    say("ready");
    const int code = app.exec();
    ShellEvents::uninstall(&shell);
    Settings::instance().flush();
    std::fflush(stdout);
    // The reader thread may still wait on its input.
    std::_Exit(code);
}
