#include "api/lan/local_server.h"
#include "controller/auth_requirements_controller.h"
#include "controller/posts_in_flight.h"
#include "database/database.h"
#include "database/database_helper.h"
#include "database/mssql/mssql_connection.h"
#include "escpos_decoder.h"
#include "fake_back_office.h"
#include "fake_receipt_printer.h"
#include "fake_speech.h"
#include "helpers/app_paths.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "load_margin.h"
#include "process_mssql.h"
#include "sale_fixture.h"
#include "screens/app_navigator.h"
#include "screens/app_start.h"
#include "screens/login_screen.h"
#include "screens/main_window_app.h"
#include "screens/multi_window.h"
#include "screens/my_app.h"
#include "screens/splash_screen.h"
#include "screens/sub_window_app.h"
#include "screens/sub_window_screen.h"
#include "shell_fixture.h"
#include "state/home_widget/sale/checkout_routine.h"
#include "state/non_sync/non_sync_page_state.h"
#include "stored_orders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>
#include <utility>

namespace {

// A close's bounds add loadMarginMs to its limit, kept under the limits of
// the cases' printers, which a close must not wait for.

// Whole waiter calls, each sent from one of 50 loopback addresses on a
// connection closed at once, as fast as they go until it is stopped or its
// time is up (so a program that never ends does not grow without bound).
class WholeCallFlood {
public:
    WholeCallFlood(quint16 port, std::chrono::seconds limit)
        : m_until(std::chrono::steady_clock::now() + limit), m_thread([this, port] { run(port); }) {}
    ~WholeCallFlood() {
        m_stop = true;
        m_thread.join();
    }

private:
    void run(quint16 port) {
        const std::string body = R"({"title":"Table 4","message":"Order ready"})";
        const std::string request = "POST /receive HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                    "application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        for (unsigned i = 0; !m_stop && std::chrono::steady_clock::now() < m_until; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7f000002 + i % 50);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool sent = ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                              ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                              ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                                  static_cast<ssize_t>(request.size());
            ::close(fd);
            if (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const std::chrono::steady_clock::time_point m_until;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class AppStartTest : public ShellTest {
protected:
    QWidget* start(QStringList arguments) { return own(runTask(AppStart::start(std::move(arguments)))); }
    bool databaseFileExists() const {
        return QFileInfo::exists(QString::fromStdString(AppPaths::file(DatabaseHelper::fileName)));
    }
};

TEST_F(AppStartTest, TheMainWindowOpensTheStoreThenShowsTheSplashForFourSecondsThenTheLogin) {
    Settings::instance().setString(SettingsKeys::language, "Arabic");
    auto* window = qobject_cast<MainWindowApp*>(start({}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(currentLanguage().code(), "ar");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(databaseFileExists());
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::dbPath), AppPaths::file(DatabaseHelper::fileName));

    AppNavigator* navigator = window->root()->navigator();
    EXPECT_TRUE(qobject_cast<SplashScreen*>(navigator->top()));
    m_timers->advance(3999);
    EXPECT_TRUE(qobject_cast<SplashScreen*>(navigator->top())) << "the splash stays its four seconds";
    m_timers->advance(1);
    auto* login = qobject_cast<LoginScreen*>(navigator->top());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(navigator->depth(), 1) << "the login replaces the splash";
    EXPECT_FALSE(login->isLoading()) << "no saved login: the form";
}

TEST_F(AppStartTest, ArgumentsOtherThanMultiWindowStartTheMainWindow) {
    EXPECT_TRUE(qobject_cast<MainWindowApp*>(start({"--fullscreen"})));
}

TEST_F(AppStartTest, TheSqlServerConnectionStartsOnceTheWindowIsUpAndBeforeTheFirstScreen) {
    auto& s = Settings::instance();
    s.setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    s.setString(SettingsKeys::serverIpAddress, "10.0.0.5");
    s.setString(SettingsKeys::serverDatabaseName, "pos");

    int connects = 0;
    bool shownBeforeConnect = false;
    bool rootBeforeConnect = true;
    AppStartState::Collaborators with;
    with.connectSqlServer = [&]() -> QCoro::Task<void> {
        ++connects;
        for (auto* w : openWindows<MainWindowApp>()) {
            shownBeforeConnect = w->windowState() & Qt::WindowFullScreen;
            rootBeforeConnect = w->root() != nullptr;
        }
        return [](int) -> QCoro::Task<void> { co_return; }(0);
    };
    auto* window = qobject_cast<MainWindowApp*>(own(runTask(AppStart::start({}, with))));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(shownBeforeConnect) << "the window is up before the store";
    EXPECT_FALSE(rootBeforeConnect) << "the first screen comes after the store";
    EXPECT_NE(window->root(), nullptr);
    EXPECT_FALSE(databaseFileExists()) << "no local store is opened";
}

TEST_F(AppStartTest, TheSqlServerStartConnectsTheProcessConnectionFromTheServerSettings) {
    ProcessMSSQL server(supportDir() + "/process_mssql_stand_in.db", false);
    auto& s = Settings::instance();
    s.setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    s.setString(SettingsKeys::serverIpAddress, "10.0.0.5");
    s.setString(SettingsKeys::serverDatabaseName, "pos_shop");
    s.setString(SettingsKeys::serverUsername, "cashier");
    s.setSealed(SettingsKeys::serverPassword, "till-pass");
    const size_t loginsBefore = server.standIn().logins().size();
    LogCapture log;

    auto* window = qobject_cast<MainWindowApp*>(start({}));
    ASSERT_NE(window, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (!MSSQLConnection::instance().isConnected() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(MSSQLConnection::instance().isConnected()) << "the stores' connection, not one of its own";
    const std::vector<MSSQLLogin> logins = server.standIn().logins();
    ASSERT_EQ(logins.size(), loginsBefore + 1);
    EXPECT_EQ(logins.back().server, "10.0.0.5,1433");
    EXPECT_EQ(logins.back().database, "pos_shop");
    EXPECT_EQ(logins.back().user, "cashier");
    EXPECT_EQ(logins.back().password, "till-pass");
    EXPECT_FALSE(log.contains("till-pass"));
    EXPECT_FALSE(databaseFileExists());
    delete window;
}

TEST_F(AppStartTest, AStoreThatCannotBeOpenedShowsWhyInsteadOfHanging) {
    LogCapture log;
    // A folder where the database file should be.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(AppPaths::file(DatabaseHelper::fileName))));
    QWidget* shown = start({});
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains(QString::fromStdString(AppPaths::file(DatabaseHelper::fileName))))
        << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("Reason: ")) << box->text().toStdString();
    FakeTimers::settle();
    EXPECT_TRUE(openWindows<MainWindowApp>().empty()) << "no window without its first screen";
    EXPECT_TRUE(log.contains("❌ The database cannot be opened: "));
}

TEST_F(AppStartTest, ADamagedStoreStopsTheStartSayingSo) {
    const std::string path = AppPaths::file(DatabaseHelper::fileName);
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    overwriteWithNoise(path, 0, 16384);
    auto* box = qobject_cast<QMessageBox*>(start({}));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QString::fromStdString(path))) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("Reason: The database file is damaged: ")) << box->text().toStdString();
    FakeTimers::settle();
    EXPECT_TRUE(openWindows<MainWindowApp>().empty());
}

TEST_F(AppStartTest, MultiWindowArgumentsStartTheCustomerDisplayWithoutAStore) {
    struct Case {
        QStringList arguments;
        int windowId;
        Json expectedArguments;
    };
    const Case cases[] = {
        {{"multi_window", "7", ""}, 7, Json::object()},
        {{"multi_window", "2"}, 2, Json::object()},
        {{"multi_window", "3", R"({"args1":"Sub window","args2":100})"},
         3,
         Json{{"args1", "Sub window"}, {"args2", 100}}},
        {{"multi_window", "4", "not json"}, 4, Json::object()},
    };
    for (const auto& c : cases) {
        auto* window = qobject_cast<SubWindowApp*>(start(c.arguments));
        ASSERT_NE(window, nullptr) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(window->windowId(), c.windowId);
        EXPECT_EQ(window->arguments(), c.expectedArguments);
        EXPECT_TRUE(qobject_cast<SubWindowScreen*>(window->root()->navigator()->top()));
        m_timers->advance(5000);
        EXPECT_TRUE(qobject_cast<SubWindowScreen*>(window->root()->navigator()->top()))
            << "no splash, no login";
        EXPECT_FALSE(databaseFileExists());
        EXPECT_TRUE(openWindows<MainWindowApp>().empty());
    }
}

namespace {

// Set by the ProgramEnd tests for the program they start:
// the run checked there ends the application's event loop, after which
// Qt's state no longer fits the tests that would follow in this process.
const char* const programEndUnderTest = "POS_PROGRAM_END_UNDER_TEST";
// Written by a program under test that ends as main() does, without the
// test framework's own end.
const char* const programEndChecked = "program end checked";

class ProgramEndInThisProcess : public AppStartTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(programEndUnderTest))
            GTEST_SKIP() << "started by the ProgramEnd tests";
        AppStartTest::SetUp();
    }
    void TearDown() override {
        if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
            AppStartTest::TearDown();
    }

    // Runs the program's loop as main() does; a loop still running after
    // limitMs is ended and said so in `stuck`.
    static int execWithin(int limitMs, bool& stuck) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            QCoreApplication::quit();
        });
        watchdog.start(limitMs);
        return AppStart::exec({});
    }

    // The main window and the Sync All a test's step begins once it is up,
    // as the cashier would.
    struct SyncAllRun {
        QPointer<MainWindowApp> main;
        NonSyncPageState list;
        bool started = false;
        QElapsedTimer sinceStart;
        QElapsedTimer sinceClose;
    };
    // True on the step the main window came up and Sync All began.
    bool startSyncAllOnceUp(SyncAllRun& run) const {
        const auto windows = openWindows<MainWindowApp>();
        if (windows.empty() || !windows[0]->root())
            return false;
        run.main = windows[0];
        run.started = true;
        run.sinceStart.start();
        [](NonSyncPageState* list) -> QCoro::Task<void> {
            co_await list->_fetchSells();
            co_await list->_syncAllOrders();
        }(&run.list);
        return true;
    }

    struct Ending {
        bool stuck = false;
        int code = 0;
        qint64 closeToEnd = -1; // from sinceClose, when it was started
    };
    // Runs the program from `step` on, as main() does, for at most 30 s; then
    // the store's queued writes, as the program's end does them, since
    // nothing turns the loop after it ended.
    static Ending runToTheEnd(QTimer& step, const QElapsedTimer& sinceClose = {}) {
        Ending end;
        step.start();
        end.code = execWithin(30000, end.stuck);
        end.closeToEnd = sinceClose.isValid() ? sinceClose.elapsed() : -1;
        step.stop();
        DatabaseHelper::instance().closeAllForTests();
        return end;
    }
    static void expectEndedOnItsOwn(const Ending& end) {
        EXPECT_FALSE(end.stuck) << "the program was still running 30 s after its start";
        EXPECT_EQ(end.code, 0);
    }
};

} // namespace

// The program's own run, as main() runs it: the cashier closes the main
// window while waiter calls flood in, or just after a flood; the event loop
// ends within 2 s, the customer window goes with the main one, no call is
// handled after the close and the port is free for the next start.
TEST_F(ProgramEndInThisProcess, ClosingTheMainWindowEndsTheProgramAndItsLanServerDuringOrAfterAFlood) {
    FakeSpeech speech;
    Settings::instance().setBool(SettingsKeys::showSubWindow, true);
    for (const bool during : {true, false}) {
        SCOPED_TRACE(during ? "during a flood" : "after a flood");
        QPointer<MainWindowApp> main;
        QPointer<QWidget> customer;
        quint16 port = 0;
        std::unique_ptr<WholeCallFlood> flood;
        const size_t spokenBefore = speech.spoken().size();
        size_t spokenAtClose = 0;
        QElapsedTimer sinceClose;
        QTimer step;
        step.setInterval(10);
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (!main) {
                const auto windows = openWindows<MainWindowApp>();
                if (windows.empty() || !windows[0]->root() || !windows[0]->root()->localServer())
                    return;
                main = windows[0];
                port = static_cast<quint16>(main->root()->localServer()->port());
                m_timers->advance(Timers::durations().customerWindowDelayMs);
                return;
            }
            if (!customer) {
                customer = MultiWindow::fromWindowId(1).window();
                if (customer)
                    flood = std::make_unique<WholeCallFlood>(port, std::chrono::seconds(8));
                return;
            }
            if (sinceClose.isValid() || speech.spoken().size() < spokenBefore + 200)
                return;
            if (!during)
                flood.reset();
            spokenAtClose = speech.spoken().size();
            sinceClose.start();
            main->close();
        });
        step.start();
        bool stuck = false;
        const int code = execWithin(20000, stuck);
        const qint64 closeToEnd = sinceClose.isValid() ? sinceClose.elapsed() : -1;
        step.stop();
        flood.reset();

        ASSERT_FALSE(stuck) << "the program was still running 20 s after its start";
        EXPECT_EQ(code, 0);
        ASSERT_GE(closeToEnd, 0) << "the calls reached the window";
        EXPECT_LT(closeToEnd, MainWindowApp::settleLimitMs + loadMarginMs) << "nothing holds the close";
        EXPECT_TRUE(main.isNull());
        EXPECT_TRUE(customer.isNull()) << "the customer window goes with the till";
        QTest::qWait(100);
        EXPECT_EQ(speech.spoken().size(), spokenAtClose) << "a call handled after the close";
        QTcpServer next;
        EXPECT_TRUE(next.listen(QHostAddress::LocalHost, port)) << "the port is free again";
    }
}

// The cashier closes the till as a sale is being finished: right after
// Confirm, or while its receipt is still going to a printer that reads
// slowly. The till says it is finishing the sale and ends once the whole
// receipt is with the printer and its post (to a back office that never
// answers) has had the request's time limit; a second close ends it at
// once, whatever the printer does.
TEST_F(ProgramEndInThisProcess, ClosingDuringACheckoutEndsOnceTheReceiptIsPrinted) {
    FakeSpeech speech;
    FakeBackOffice backOffice;
    ASSERT_TRUE(backOffice.listen());
    FakeReply never;
    never.hang = true;
    backOffice.script("POST", "/connector/api/sell", never);
    runTask(AuthRequirementsController().insertAuthData(backOffice.baseUrl(), FakeBackOffice::demoClientId,
                                                        FakeBackOffice::demoClientSecret));
    Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    seedSaleCatalogue(2, {});
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    // Long enough for the slow printer to take a whole receipt.
    constexpr int printerLimitMs = 20000;
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, printerLimitMs / 1000.0);
    constexpr int requestLimitMs = 2000;
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, requestLimitMs / 1000);
    constexpr int secondCloseWithinMs = 1000;

    enum class CloseAt { confirm, firstBytes };
    struct Case {
        const char* name;
        FakeReceiptPrinter::Mode printer;
        CloseAt closeAt;
        bool closeAgain;
    };
    const Case cases[] = {
        {"closed right after Confirm", FakeReceiptPrinter::Mode::crawl, CloseAt::confirm, false},
        {"closed as the receipt's first bytes arrive", FakeReceiptPrinter::Mode::crawl, CloseAt::firstBytes,
         false},
        {"closed again while a printer takes nothing", FakeReceiptPrinter::Mode::stall, CloseAt::confirm,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReceiptPrinter printer(c.printer);
        Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                           {R"({"name":"Counter","ip":"127.0.0.1","port":)" +
                                            std::to_string(printer.port()) +
                                            R"(,"active":true,"customer":true})"});
        Json checkout = Json::parse(R"({"sellId":null,"locationId":1,"descriptions":{},"paymentMethod":"Cash",
            "amountReceived":"50","change":39.0,"contact_id":1,"discount":0,"discountType":"fixed",
            "finalTotal":11.0,"serviceCharge":0,"shipping_address":"Zone 1","shipping_details":"",
            "print_invoice":true,"isFrom":"paid","selectedServiceId":"1","status":"final"})");
        checkout["selectedVariations"] =
            Json::array({Json{{"variationId", "101"}, {"quantity", 1.0}, {"price", 11.0}}});

        QPointer<MainWindowApp> main;
        bool started = false;
        bool notice = false;
        QElapsedTimer sinceClose;
        QElapsedTimer sinceLastClose;
        QTimer step;
        step.setInterval(5);
        const auto close = [&] {
            if (!sinceClose.isValid())
                sinceClose.start();
            sinceLastClose.start();
            main->close();
        };
        QObject::connect(&step, &QTimer::timeout, [&] {
            if (!main) {
                const auto windows = openWindows<MainWindowApp>();
                if (windows.empty() || !windows[0]->root())
                    return;
                main = windows[0];
            }
            if (!started) {
                // What Confirm hands the sale to.
                started = true;
                QCoro::Task<void> running = CheckoutRoutines::payload()(checkout);
                if (c.closeAt == CloseAt::confirm)
                    close();
                return;
            }
            if (!sinceClose.isValid()) {
                if (printer.accepted() == 1 && !printer.connections().at(0).bytes.isEmpty())
                    close();
                return;
            }
            for (const QLabel* label : main->findChildren<QLabel*>())
                notice = notice || (label->isVisible() && label->text().contains("Finishing the sale…"));
            if (c.closeAgain && notice && sinceLastClose.elapsed() > 300 &&
                sinceLastClose.elapsed() < secondCloseWithinMs)
                close();
        });
        step.start();
        bool stuck = false;
        const int code = execWithin(60000, stuck);
        const qint64 closeToEnd = sinceClose.isValid() ? sinceClose.elapsed() : -1;
        const qint64 lastCloseToEnd = sinceLastClose.isValid() ? sinceLastClose.elapsed() : -1;
        step.stop();

        ASSERT_FALSE(stuck) << "the program was still running 60 s after its start";
        EXPECT_EQ(code, 0);
        ASSERT_GE(closeToEnd, 0) << "the window was closed";
        EXPECT_TRUE(main.isNull());
        if (c.closeAgain) {
            EXPECT_TRUE(notice) << "the till said it was finishing the sale";
            // The second close came within a second of the first; the end
            // waits at most its settle limit, never the printer's.
            static_assert(secondCloseWithinMs + MainWindowApp::settleLimitMs + loadMarginMs < printerLimitMs);
            EXPECT_LT(lastCloseToEnd, MainWindowApp::settleLimitMs + loadMarginMs)
                << "a second close ends the till within its settle limit";
            EXPECT_LT(closeToEnd, secondCloseWithinMs + MainWindowApp::settleLimitMs + loadMarginMs)
                << "nor does the printer's limit hold it";
            continue;
        }
        EXPECT_LT(closeToEnd, printerLimitMs + requestLimitMs + MainWindowApp::settleLimitMs + loadMarginMs)
            << "within the printer's and the request's limits";
        // As after main() returns: nothing more runs on the event loop, and
        // what the program had handed to the system still reaches the printer.
        ASSERT_TRUE(printer.waitForEnded(1, std::chrono::milliseconds(printerLimitMs)))
            << "the receipt's connection was closed by the till; it got "
            << (printer.accepted() ? printer.connections().at(0).bytes.size() : 0) << " bytes";
        const std::string printed = EscPosDecoder().text(printer.connections().at(0).bytes);
        EXPECT_NE(printed.find("Product 1"), std::string::npos) << printed;
        const size_t cut = printed.rfind("<cut>");
        ASSERT_NE(cut, std::string::npos) << "the receipt was cut off: " << printed;
        EXPECT_EQ(printed.find_first_not_of(" \n", cut + 5), std::string::npos) << printed;
    }
    // The program ends here, as main() does after its loop: a checkout left
    // behind (its post, a receipt given up on) must never run on.
    std::printf("%s\n", programEndChecked);
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

namespace {

// The case a program started by ClosingDuringACheckoutPosts* runs:
// "<slow|silent>,<answers|never>,<ms from Confirm to the close>,<once|again>".
const char* const closeCaseVariable = "POS_CLOSE_CASE";
constexpr const char* sellPath = "/connector/api/sell";

// The first column of each row the query reads from the store's file, as
// it stands on disk (none for NULL). Read apart from the program, whose loop
// has ended.
std::vector<std::optional<std::string>> storedColumn(const std::string& sql) {
    const std::string path = AppPaths::file(DatabaseHelper::fileName);
    sqlite3* db = nullptr;
    std::vector<std::optional<std::string>> values;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                values.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text))
                                      : std::nullopt);
            }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

// One whole number the query reads from the store's file; -1 when it gives none.
long long storedNumber(const std::string& sql) {
    const std::vector<std::optional<std::string>> column = storedColumn(sql);
    return column.empty() || !column.front() ? -1 : std::stoll(*column.front());
}

Json closingCheckout() {
    Json checkout = Json::parse(R"({"sellId":null,"locationId":1,"descriptions":{},"paymentMethod":"Cash",
        "amountReceived":"50","change":39.0,"contact_id":1,"discount":0,"discountType":"fixed",
        "finalTotal":11.0,"serviceCharge":0,"shipping_address":"Zone 1","shipping_details":"",
        "print_invoice":true,"isFrom":"paid","selectedServiceId":"1","status":"final"})");
    checkout["selectedVariations"] =
        Json::array({Json{{"variationId", "101"}, {"quantity", 1.0}, {"price", 11.0}}});
    return checkout;
}

std::string savedPrinter(const char* name, const FakeReceiptPrinter& printer, const char* role) {
    return std::string(R"({"name":")") + name + R"(","ip":"127.0.0.1","port":)" +
           std::to_string(printer.port()) + R"(,"active":true,")" + role + R"(":true})";
}

// Whether the printer got one whole receipt of the sale.
void expectWholeReceipt(FakeReceiptPrinter& printer, std::chrono::milliseconds limit) {
    ASSERT_TRUE(printer.waitForEnded(1, limit))
        << "the receipt's connection was closed by the till; it got "
        << (printer.accepted() ? printer.connections().at(0).bytes.size() : 0) << " bytes";
    const std::string printed = EscPosDecoder().text(printer.connections().at(0).bytes);
    EXPECT_NE(printed.find("Product 1"), std::string::npos) << printed;
    const size_t cut = printed.rfind("<cut>");
    ASSERT_NE(cut, std::string::npos) << "the receipt was cut off: " << printed;
    EXPECT_EQ(printed.find_first_not_of(" \n", cut + 5), std::string::npos) << printed;
}

void endAsMainDoes() {
    std::printf("%s\n", programEndChecked);
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

// The till closed 0 to 2 s after Confirm, with a receipt printer that reads
// slowly or not at all, and a back office that answers after 2 s or never;
// or closed again a second after. The sale is posted once, and marked as
// its answer says (synchronised, or "answer unknown" when none came); a
// second close may end it before the post leaves, and the sale is then
// unsynchronised and unmarked, for the next Sync All. The back office runs
// on its own thread, so what the till sent reaches it after the loop ended.
TEST_F(ProgramEndInThisProcess, ClosingDuringACheckoutPostsTheSaleOnce) {
    const QStringList closeCase = qEnvironmentVariable(closeCaseVariable).split(',');
    ASSERT_EQ(closeCase.size(), 4) << closeCaseVariable << " is not set";
    const bool slowPrinter = closeCase[0] == "slow";
    const bool answers = closeCase[1] == "answers";
    const int closeAtMs = closeCase[2].toInt();
    const bool closeAgain = closeCase[3] == "again";
    SCOPED_TRACE(qEnvironmentVariable(closeCaseVariable).toStdString());
    // The program's own timers, as in a shop: its time limits are real.
    Timers::setScheduler(nullptr);

    FakeSpeech speech;
    FakeBackOfficeOnThread backOffice([answers](FakeBackOffice& office) {
        if (!answers) {
            office.script("POST", sellPath, FakeReply::hanging());
            return;
        }
        FakeReply taken = FakeReply::json(201, Json{{"success", 1}, {"id", 5001}});
        taken.delayMs = 2000;
        office.script("POST", sellPath, taken);
    });
    ASSERT_TRUE(backOffice.listening());
    runTask(AuthRequirementsController().insertAuthData(backOffice.baseUrl(), FakeBackOffice::demoClientId,
                                                        FakeBackOffice::demoClientSecret));
    Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    seedSaleCatalogue(2, {});
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    constexpr int printerLimitMs = 3000;
    constexpr int requestLimitMs = 4000;
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, printerLimitMs / 1000.0);
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, requestLimitMs / 1000);
    FakeReceiptPrinter printer(slowPrinter ? FakeReceiptPrinter::Mode::slowRead
                                           : FakeReceiptPrinter::Mode::stall);
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {savedPrinter("Counter", printer, "customer")});
    const Json checkout = closingCheckout();

    QPointer<MainWindowApp> main;
    QElapsedTimer sinceConfirm;
    QElapsedTimer sinceLastClose;
    qint64 firstCloseAt = -1;
    int closes = 0;
    bool notice = false;
    QTimer step;
    step.setInterval(5);
    const auto close = [&] {
        if (firstCloseAt < 0)
            firstCloseAt = sinceConfirm.elapsed();
        ++closes;
        sinceLastClose.start();
        main->close();
    };
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!main) {
            const auto windows = openWindows<MainWindowApp>();
            if (windows.empty() || !windows[0]->root())
                return;
            main = windows[0];
        }
        if (!sinceConfirm.isValid()) {
            // What Confirm hands the sale to.
            sinceConfirm.start();
            QCoro::Task<void> running = CheckoutRoutines::payload()(checkout);
        }
        for (const QLabel* label : main->findChildren<QLabel*>())
            notice = notice || (label->isVisible() && label->text().contains("Finishing the sale…"));
        if (closes == 0 && sinceConfirm.elapsed() >= closeAtMs)
            close();
        else if (closeAgain && closes == 1 && sinceConfirm.elapsed() >= closeAtMs + 1000)
            close();
    });
    step.start();
    bool stuck = false;
    const int code = execWithin(40000, stuck);
    const qint64 closeToEnd = firstCloseAt >= 0 ? sinceConfirm.elapsed() - firstCloseAt : -1;
    const qint64 lastCloseToEnd = sinceLastClose.isValid() ? sinceLastClose.elapsed() : -1;
    step.stop();

    EXPECT_FALSE(stuck) << "the program was still running 40 s after its start";
    EXPECT_EQ(code, 0);
    ASSERT_GE(closeToEnd, 0) << "the window was closed";
    const long long sale = storedNumber("SELECT MAX(id) FROM sells");
    ASSERT_GT(sale, 0) << "the sale was stored";
    const long long synchronised =
        storedNumber("SELECT is_sync FROM sells WHERE id = " + std::to_string(sale));
    const long long mark =
        storedNumber("SELECT state FROM sale_posts WHERE sell_id = " + std::to_string(sale));
    constexpr long long answerUnknown = 1;

    if (closeAgain && closes == 2) {
        EXPECT_TRUE(notice) << "the till said it was finishing the sale";
        static_assert(MainWindowApp::settleLimitMs + loadMarginMs < printerLimitMs,
                      "a second close must not wait for the printer");
        EXPECT_LT(lastCloseToEnd, MainWindowApp::settleLimitMs + loadMarginMs)
            << "a second close ends the till within its settle limit";
        if (synchronised != 1 && mark != answerUnknown) {
            // Ended before the post left: nothing may reach the back office.
            EXPECT_FALSE(backOffice.waitForRequests(sellPath, 1, std::chrono::milliseconds(500)))
                << "posted, yet left unmarked";
            EXPECT_EQ(synchronised, 0);
            endAsMainDoes();
        }
    } else {
        EXPECT_LT(closeToEnd,
                  2 * printerLimitMs + requestLimitMs + MainWindowApp::settleLimitMs + loadMarginMs)
            << "within the printer's and the request's limits";
        if (slowPrinter)
            expectWholeReceipt(printer, std::chrono::milliseconds(printerLimitMs));
    }
    // The post left: once, and its mark tells what came of it.
    EXPECT_TRUE(backOffice.waitForRequests(sellPath, 1, std::chrono::milliseconds(2000))) << "never posted";
    EXPECT_EQ(backOffice.countTo(sellPath), 1u);
    if (answers && !closeAgain) {
        EXPECT_EQ(synchronised, 1) << "answered within the limit";
    } else if (synchronised != 1) {
        EXPECT_EQ(mark, answerUnknown) << "sent without an answer";
    }
    endAsMainDoes();
}

// A kitchen printer switched off before the till (its connection is never
// accepted) prints before the receipt and spends its whole time limit on
// the connect; the receipt then crawls out for several seconds. The close
// 1 s after Confirm waits for the whole printing, not one limit from the
// close, and the receipt comes out whole.
TEST_F(ProgramEndInThisProcess, ClosingDuringACheckoutWaitsForEveryPrinter) {
    Timers::setScheduler(nullptr);
    FakeSpeech speech;
    FakeBackOfficeOnThread backOffice;
    ASSERT_TRUE(backOffice.listening());
    runTask(AuthRequirementsController().insertAuthData(backOffice.baseUrl(), FakeBackOffice::demoClientId,
                                                        FakeBackOffice::demoClientSecret));
    Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    seedSaleCatalogue(2, {});
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    // Long enough for the crawling receipt to be taken whole within it.
    constexpr int printerLimitMs = 15000;
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, printerLimitMs / 1000.0);
    FakeReceiptPrinter grill(FakeReceiptPrinter::Mode::hang);
    FakeReceiptPrinter bar(FakeReceiptPrinter::Mode::hang);
    FakeReceiptPrinter receipt(FakeReceiptPrinter::Mode::crawl);
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {savedPrinter("Grill", grill, "kitchen"),
                                        savedPrinter("Bar", bar, "kitchen"),
                                        savedPrinter("Counter", receipt, "customer")});
    const Json checkout = closingCheckout();

    QPointer<MainWindowApp> main;
    QElapsedTimer sinceConfirm;
    bool closed = false;
    QTimer step;
    step.setInterval(5);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!main) {
            const auto windows = openWindows<MainWindowApp>();
            if (windows.empty() || !windows[0]->root())
                return;
            main = windows[0];
        }
        if (!sinceConfirm.isValid()) {
            sinceConfirm.start();
            QCoro::Task<void> running = CheckoutRoutines::payload()(checkout);
        }
        if (!closed && sinceConfirm.elapsed() >= 1000) {
            closed = true;
            main->close();
        }
    });
    step.start();
    bool stuck = false;
    const int code = execWithin(60000, stuck);
    step.stop();

    EXPECT_FALSE(stuck) << "the program was still running 60 s after its start";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(receipt.accepted(), 1u) << "the receipt was never started";
    if (receipt.accepted() == 1)
        expectWholeReceipt(receipt, std::chrono::milliseconds(printerLimitMs));
    endAsMainDoes();
}

namespace {

// Gives the till the back office at baseUrl and a token for it.
void signInTo(const std::string& baseUrl) {
    runTask(AuthRequirementsController().insertAuthData(baseUrl, FakeBackOffice::demoClientId,
                                                        FakeBackOffice::demoClientSecret));
    Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
}

// An address where nothing takes the till's connection.
std::string unreachableUrl(const FakeReceiptPrinter& noConnection) {
    return "http://127.0.0.1:" + std::to_string(noConnection.port());
}

// Unsynchronised sales for Sync All, told apart by their quantities.
void storeSales(int count) {
    for (int i = 0; i < count; ++i)
        storeOrder(orderSale(2, {orderLine(1, 101, 1 + i, 10)}, 0));
}

// The back office's answer that it took the sale, after delayMs.
FakeReply takenAfter(int delayMs) {
    FakeReply taken = FakeReply::json(201, Json{{"success", 1}, {"id", 5001}});
    taken.delayMs = delayMs;
    return taken;
}

// The invoices of the sales whose post reached the back office.
std::set<std::string> reachedInvoices(const FakeBackOfficeOnThread& backOffice) {
    std::set<std::string> reached;
    for (const RecordedRequest& request : backOffice.requestsTo(sellPath))
        reached.insert(request.json()["sells"].value("invoice_no", std::string()));
    return reached;
}

// The invoices of the sales marked "answer unknown" in the store's file.
std::vector<std::optional<std::string>> answerUnknownInvoices() {
    return storedColumn(
        "SELECT s.invoice_no FROM sale_posts p JOIN sells s ON s.id = p.sell_id WHERE p.state = 1");
}

long long syncedSales() {
    return storedNumber("SELECT COUNT(*) FROM sells WHERE is_sync = 1");
}

// Synchronised sales that still carry a post's mark.
long long staleMarks() {
    return storedNumber("SELECT COUNT(*) FROM sale_posts p JOIN sells s ON s.id = p.sell_id "
                        "WHERE s.is_sync = 1 AND p.state <> 0");
}

} // namespace

// "Sync All" over 30 sales, and the till closed between two of its posts:
// after the second post ended, while the next sale is being read (its read
// done, its answer waiting on the loop as the close comes). The back office
// takes no connection ("unreachable") or never answers ("silent"). Nothing
// is posted after the close, and after the exit (the store's queued writes
// done, as the program's end does them) no sale is "answer unknown" but one
// whose request reached the back office.
TEST_F(ProgramEndInThisProcess, ClosingBetweenTwoSyncAllPostsLeavesNoUnsentSaleAnswerUnknown) {
    const QString office = qEnvironmentVariable(closeCaseVariable);
    ASSERT_TRUE(office == "unreachable" || office == "silent") << closeCaseVariable << " is not set";
    const bool reachable = office == "silent";
    SCOPED_TRACE(office.toStdString());
    Timers::setScheduler(nullptr);

    FakeSpeech speech;
    FakeReceiptPrinter noConnection(FakeReceiptPrinter::Mode::hang);
    FakeBackOfficeOnThread backOffice(
        [](FakeBackOffice& office) { office.script("POST", sellPath, FakeReply::hanging()); });
    ASSERT_TRUE(backOffice.listening());
    signInTo(reachable ? backOffice.baseUrl() : unreachableUrl(noConnection));
    // Each post ends by its limit: "answer unknown" when its request was
    // written, unsent when it never connected.
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    storeSales(30);

    SyncAllRun run;
    int postsEnded = 0;
    bool closed = false;
    size_t postsAtClose = 0;
    QTimer step;
    step.setInterval(5);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (run.main || run.started)
            return;
        startSyncAllOnceUp(run);
    });
    int begunAfterClose = 0;
    bool posting = false;
    QObject::connect(&PostsInFlight::shared(), &PostsInFlight::changed, &step, [&] {
        const bool wasPosting = std::exchange(posting, PostsInFlight::shared().anyPosting());
        if (closed && posting && !wasPosting)
            ++begunAfterClose;
        if (closed || posting || ++postsEnded < 2)
            return;
        closed = true;
        // Once the run has gone on to read the next sale.
        QTimer::singleShot(0, &step, [&] {
            QThread::msleep(200);
            postsAtClose = backOffice.countTo(sellPath);
            run.main->close();
        });
    });
    const Ending end = runToTheEnd(step);

    expectEndedOnItsOwn(end);
    ASSERT_TRUE(closed) << "two posts ended";
    EXPECT_EQ(begunAfterClose, 0) << "a post began after the close";
    const std::set<std::string> reached = reachedInvoices(backOffice);
    EXPECT_EQ(backOffice.countTo(sellPath), postsAtClose) << "posted after the close";
    EXPECT_EQ(reached.size(), reachable ? 2u : 0u);
    std::set<std::string> unknown;
    for (const std::optional<std::string>& invoice : answerUnknownInvoices())
        unknown.insert(invoice.value_or("(none)"));
    for (const std::string& invoice : unknown)
        EXPECT_TRUE(reached.count(invoice))
            << invoice << " is \"answer unknown\" but never reached the back office";
    EXPECT_EQ(unknown, reached) << "each sale sent without an answer is \"answer unknown\"";
    endAsMainDoes();
}

// "Sync All" over 20 sales runs against a back office that answers each
// post after 200 ms; a checkout is handed on and its receipt goes to a
// printer that takes nothing (it holds the close up to the printer's limit
// of 3 s), and the till is closed as that receipt prints. From the close no
// post of Sync All begins: at most the one already on its way reaches the
// back office; the checkout's own post still goes once its printing ends,
// and the program ends after it.
TEST_F(ProgramEndInThisProcess, AFirstCloseWaitingForACheckoutBeginsNoSyncAllPost) {
    Timers::setScheduler(nullptr);
    FakeSpeech speech;
    FakeBackOfficeOnThread backOffice(
        [](FakeBackOffice& office) { office.script("POST", sellPath, takenAfter(200)); });
    ASSERT_TRUE(backOffice.listening());
    signInTo(backOffice.baseUrl());
    seedSaleCatalogue(2, {});
    storeSales(20);
    Settings::instance().setBool(SettingsKeys::paidCustomer, true);
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 3);
    FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::stall);
    Settings::instance().setStringList(SettingsKeys::savedPrinters,
                                       {savedPrinter("Counter", printer, "customer")});
    const Json checkout = closingCheckout();

    SyncAllRun run;
    bool checkedOut = false;
    bool closed = false;
    size_t postsAtClose = 0;
    bool syncPostOnItsWay = false;
    QTimer step;
    step.setInterval(5);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!run.main) {
            startSyncAllOnceUp(run);
            return;
        }
        if (!checkedOut && backOffice.countTo(sellPath) >= 2) {
            checkedOut = true;
            QCoro::Task<void> running = CheckoutRoutines::payload()(checkout);
            return;
        }
        if (checkedOut && !closed && printer.accepted() >= 1) {
            closed = true;
            postsAtClose = backOffice.countTo(sellPath);
            syncPostOnItsWay = PostsInFlight::shared().anyPosting();
            run.main->close();
        }
    });
    const Ending end = runToTheEnd(step);

    expectEndedOnItsOwn(end);
    ASSERT_TRUE(closed) << "the receipt began printing";
    // The checkout's post, and Sync All's post on its way at the close.
    EXPECT_TRUE(backOffice.waitForRequests(sellPath, postsAtClose + 1, std::chrono::milliseconds(2000)));
    EXPECT_LE(backOffice.countTo(sellPath), postsAtClose + 1 + (syncPostOnItsWay ? 1 : 0))
        << "a post of Sync All began after the close";
    const long long sale = storedNumber("SELECT MAX(id) FROM sells");
    EXPECT_EQ(storedNumber("SELECT is_sync FROM sells WHERE id = " + std::to_string(sale)), 1)
        << "the checkout's post went and was answered";
    EXPECT_LT(syncedSales(), 20) << "Sync All went on through the close";
    endAsMainDoes();
}

namespace {

// Holds the store's thread in the write of the claim numbered `claimToHold`
// (a post's claim of a sale, counted from 1) for `holdMs`, asking the main
// thread to close the till as the hold begins: a claim on the store's thread
// as the close comes, held as a product load writing or a slow store would.
struct ClaimHold {
    static inline std::atomic<int> claims{0};
    static inline int claimToHold = 0;
    static inline int holdMs = 0;
    static inline std::function<void()> closeTill;

    static void function(sqlite3_context* context, int, sqlite3_value**) {
        if (++claims == claimToHold) {
            QMetaObject::invokeMethod(qApp, closeTill, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        }
        sqlite3_result_null(context);
    }

    // On the store's connection, which the program goes on using.
    static QCoro::Task<int> install() {
        Database* db = co_await DatabaseHelper::instance().database();
        auto triggers = [](SqliteConnection& c) {
            sqlite3_create_function(c.handle(), "hold_claim", 0, SQLITE_UTF8, nullptr, &ClaimHold::function,
                                    nullptr, nullptr);
            c.execute("CREATE TEMP TRIGGER hold_claim_insert BEFORE INSERT ON sale_posts WHEN NEW.state = 1 "
                      "BEGIN SELECT hold_claim(); END");
            c.execute("CREATE TEMP TRIGGER hold_claim_update BEFORE UPDATE OF state ON sale_posts WHEN "
                      "NEW.state = 1 AND OLD.state <> 1 BEGIN SELECT hold_claim(); END");
            return 0;
        };
        co_return co_await db->run(std::move(triggers));
    }
};

} // namespace

// "Sync All" over 12 sales, and the till closed while the third post's claim
// is being written on the store's thread, the write held there for 300 ms
// (within the end's settle limit) or 1.5 s (past it). The back office takes
// no connection ("unreachable") or answers at once ("answers"). The program
// ends on its own quit path (nothing turns its loop after exec() returns)
// within the settle limit and a margin; after the exit, the store's queued
// writes done, no sale is "answer unknown" (no request of the held sale or
// a later one ever left), no synchronised sale keeps a mark, and nothing
// reached the back office after the close.
TEST_F(ProgramEndInThisProcess, ClosingWhileASyncAllClaimIsOnTheStoresThreadLeavesNoSaleAnswerUnknown) {
    const QStringList closeCase = qEnvironmentVariable(closeCaseVariable).split(',');
    ASSERT_EQ(closeCase.size(), 2) << closeCaseVariable << " is not set";
    const bool answers = closeCase[0] == "answers";
    SCOPED_TRACE(qEnvironmentVariable(closeCaseVariable).toStdString());
    Timers::setScheduler(nullptr);

    FakeSpeech speech;
    FakeReceiptPrinter noConnection(FakeReceiptPrinter::Mode::hang);
    FakeBackOfficeOnThread backOffice;
    ASSERT_TRUE(backOffice.listening());
    signInTo(answers ? backOffice.baseUrl() : unreachableUrl(noConnection));
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    storeSales(12);

    SyncAllRun run;
    size_t postsAtClose = 0;
    runTask(ClaimHold::install());
    ClaimHold::claimToHold = 3;
    ClaimHold::holdMs = closeCase[1].toInt();
    ClaimHold::closeTill = [&] {
        postsAtClose = backOffice.countTo(sellPath);
        run.sinceClose.start();
        run.main->close();
    };
    QTimer step;
    step.setInterval(5);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (run.main)
            return;
        startSyncAllOnceUp(run);
    });
    const Ending end = runToTheEnd(step, run.sinceClose);

    expectEndedOnItsOwn(end);
    ASSERT_GE(end.closeToEnd, 0) << "the third claim was written";
    EXPECT_LT(end.closeToEnd, MainWindowApp::settleLimitMs + loadMarginMs)
        << "the end waits at most its settle limit";
    EXPECT_EQ(backOffice.countTo(sellPath), postsAtClose) << "posted after the close";
    EXPECT_EQ(postsAtClose, answers ? 2u : 0u);
    EXPECT_EQ(answerUnknownInvoices(), std::vector<std::optional<std::string>>{})
        << "a sale whose request never left is \"answer unknown\"";
    EXPECT_EQ(syncedSales(), answers ? 2 : 0);
    EXPECT_EQ(staleMarks(), 0) << "a synchronised sale keeps a mark";
    endAsMainDoes();
}

// "Sync All" over 32 sales, the till closed at a given time into the run
// (POS_CLOSE_CASE "<office>,<ms>"), against a back office that answers at
// once ("now"), after 1.5 s ("slow"), never ("never"), or takes no
// connection ("unreachable"), with the till's own limits. After the exit,
// the store's queued writes done: no sale is "answer unknown" whose request
// did not reach the back office, no synchronised sale keeps a mark, and the
// program ended within the settle limit of the close. Prints one FIGURE
// line, which scripts/close_figures.sh gathers over many closes.
TEST_F(ProgramEndInThisProcess, ClosingAtAnyTimeDuringSyncAllLeavesTheMarksTrue) {
    const QStringList closeCase = qEnvironmentVariable(closeCaseVariable).split(',');
    ASSERT_EQ(closeCase.size(), 2) << closeCaseVariable << " is not set";
    const QString office = closeCase[0];
    const int closeAtMs = closeCase[1].toInt();
    SCOPED_TRACE(qEnvironmentVariable(closeCaseVariable).toStdString());
    Timers::setScheduler(nullptr);

    FakeSpeech speech;
    FakeReceiptPrinter noConnection(FakeReceiptPrinter::Mode::hang);
    FakeBackOfficeOnThread backOffice([office](FakeBackOffice& fake) {
        if (office == "never")
            fake.script("POST", sellPath, FakeReply::hanging());
        else if (office == "slow")
            fake.script("POST", sellPath, takenAfter(1500));
    });
    ASSERT_TRUE(backOffice.listening());
    signInTo(office == "unreachable" ? unreachableUrl(noConnection) : backOffice.baseUrl());
    storeSales(32);

    SyncAllRun run;
    QTimer step;
    step.setInterval(5);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!run.main) {
            startSyncAllOnceUp(run);
            return;
        }
        if (!run.sinceClose.isValid() && run.sinceStart.elapsed() >= closeAtMs) {
            run.sinceClose.start();
            run.main->close();
        }
    });
    const Ending end = runToTheEnd(step, run.sinceClose);
    // What the till wrote before its end reaches the back office's thread.
    QThread::msleep(500);

    const std::set<std::string> reached = reachedInvoices(backOffice);
    int unknown = 0;
    int wrongUnknown = 0;
    for (const std::optional<std::string>& invoice : answerUnknownInvoices()) {
        ++unknown;
        if (!reached.count(invoice.value_or("")))
            ++wrongUnknown;
    }
    const long long stale = staleMarks();
    const long long synced = syncedSales();
    std::printf("FIGURE office=%s closeAt=%d exitMs=%lld reached=%zu synced=%lld unknown=%d wrongUnknown=%d "
                "stale=%lld\n",
                office.toStdString().c_str(), closeAtMs, static_cast<long long>(end.closeToEnd),
                reached.size(), synced, unknown, wrongUnknown, stale);
    std::fflush(stdout);

    expectEndedOnItsOwn(end);
    ASSERT_GE(end.closeToEnd, 0) << "the window was closed";
    EXPECT_LT(end.closeToEnd, MainWindowApp::settleLimitMs + loadMarginMs)
        << "the end waits at most its settle limit";
    EXPECT_EQ(wrongUnknown, 0) << "a sale whose request never reached the back office is \"answer unknown\"";
    EXPECT_EQ(stale, 0) << "a synchronised sale keeps a mark";
    endAsMainDoes();
}

namespace {

// Runs the tests of ProgramEndInThisProcess named by the filter in a program
// of their own and tells whether they passed there.
void runInAProgramOfItsOwn(const char* test, const char* passed = "[  PASSED  ] 1 test",
                           const QString& closeCase = {}) {
    SCOPED_TRACE(closeCase.toStdString());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(programEndUnderTest, "1");
    if (!closeCase.isEmpty())
        environment.insert(closeCaseVariable, closeCase);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ProgramEndInThisProcess.") + test});
    ASSERT_TRUE(program.waitForFinished(120000));
    const std::string output = program.readAll().toStdString();
    const auto tail = [&] { return output.substr(output.size() > 4000 ? output.size() - 4000 : 0); };
    EXPECT_EQ(program.exitCode(), 0) << tail();
    EXPECT_NE(output.find(passed), std::string::npos) << tail();
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << tail();
    EXPECT_EQ(output.find(": Failure"), std::string::npos) << tail();
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << tail();
}

} // namespace

TEST(ProgramEnd, TheProgramEndsWhenItsMainWindowCloses) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    runInAProgramOfItsOwn("ClosingTheMainWindowEndsTheProgramAndItsLanServerDuringOrAfterAFlood");
}

TEST(ProgramEnd, ClosingDuringACheckoutKeepsTheReceipt) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    runInAProgramOfItsOwn("ClosingDuringACheckoutEndsOnceTheReceiptIsPrinted", programEndChecked);
}

namespace {

// Each case in a program of its own: what one left running must not touch
// the next one's sale.
void closeDuringACheckout(const char* printer, const char* office) {
    for (const char* when : {"0,once", "300,once", "1000,once", "2000,once", "0,again"})
        runInAProgramOfItsOwn("ClosingDuringACheckoutPostsTheSaleOnce", programEndChecked,
                              QString("%1,%2,%3").arg(printer, office, when));
}

} // namespace

TEST(ProgramEnd, ClosingDuringACheckoutPostsTheSaleWithASlowPrinterAndAnAnswer) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    closeDuringACheckout("slow", "answers");
}

TEST(ProgramEnd, ClosingDuringACheckoutPostsTheSaleWithASlowPrinterAndNoAnswer) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    closeDuringACheckout("slow", "never");
}

TEST(ProgramEnd, ClosingDuringACheckoutPostsTheSaleWithASilentPrinterAndAnAnswer) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    closeDuringACheckout("silent", "answers");
}

TEST(ProgramEnd, ClosingDuringACheckoutPostsTheSaleWithASilentPrinterAndNoAnswer) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    closeDuringACheckout("silent", "never");
}

TEST(ProgramEnd, ClosingBetweenTwoSyncAllPostsLeavesNoUnsentSaleAnswerUnknown) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    for (const char* office : {"unreachable", "silent"})
        runInAProgramOfItsOwn("ClosingBetweenTwoSyncAllPostsLeavesNoUnsentSaleAnswerUnknown",
                              programEndChecked, office);
}

TEST(ProgramEnd, AFirstCloseWaitingForACheckoutBeginsNoSyncAllPost) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    runInAProgramOfItsOwn("AFirstCloseWaitingForACheckoutBeginsNoSyncAllPost", programEndChecked);
}

TEST(ProgramEnd, ClosingWhileASyncAllClaimIsOnTheStoresThreadLeavesNoSaleAnswerUnknown) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    for (const char* office : {"unreachable", "answers"})
        for (const char* holdMs : {"300", "1500"})
            runInAProgramOfItsOwn("ClosingWhileASyncAllClaimIsOnTheStoresThreadLeavesNoSaleAnswerUnknown",
                                  programEndChecked, QString("%1,%2").arg(office, holdMs));
}

TEST(ProgramEnd, ClosingAtAnyTimeDuringSyncAllLeavesTheMarksTrue) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    for (const char* office : {"now", "slow", "never", "unreachable"})
        runInAProgramOfItsOwn("ClosingAtAnyTimeDuringSyncAllLeavesTheMarksTrue", programEndChecked,
                              QString("%1,1200").arg(office));
}

TEST(ProgramEnd, ClosingDuringACheckoutKeepsTheReceiptBehindAnUnreachableKitchenPrinter) {
    if (!qEnvironmentVariableIsEmpty(programEndUnderTest))
        GTEST_SKIP() << "already the program under test";
    runInAProgramOfItsOwn("ClosingDuringACheckoutWaitsForEveryPrinter", programEndChecked);
}
