#include "screens/main_window_app.h"

#include "controller/prints_in_flight.h"
#include "fake_sales_reads.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "sales_screen_fixture.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/widgets/finishing_notice.h"
#include "shell_fixture.h"
#include "stamped_keys.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/sale/sale_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Set by TheSalesScreenFitsSmallScreens for the program it starts: the size
// of the one offscreen screen there, as "1024x768".
const char* const screenUnderTest = "POS_SCREEN_UNDER_TEST";

// The main window with the sales screen in it, on whatever screen this
// program has. It runs only inside the program that
// TheSalesScreenFitsSmallScreens starts: the offscreen platform reads its
// screen size from a file once, at start.
class MainWindowOnThisScreen : public ShellTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(screenUnderTest))
            GTEST_SKIP() << "started by MainWindowOnSmallScreens.TheSalesScreenFitsSmallScreens";
        ShellTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        seedSalesCatalogue(*m_reads);
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        if (qEnvironmentVariableIsEmpty(screenUnderTest))
            return;
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }

    // Each named control is shown, whole, inside the window and the screen.
    void expectControlsOnScreen(QWidget* window, const char* when) {
        const QRect screen = window->screen()->geometry();
        const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << when << ": window " << describe(inWindow);
        for (const char* name : {"Home", "SearchProducts", "Setting", "FinalTotal", "paid", "placeOrder"}) {
            auto* control = window->findChild<QWidget*>(name);
            ASSERT_TRUE(control) << name;
            EXPECT_TRUE(control->isVisible()) << when << ": " << name;
            const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
            EXPECT_FALSE(rect.isEmpty()) << when << ": " << name;
            EXPECT_TRUE(inWindow.contains(rect)) << when << ": " << name << " at " << describe(rect);
            EXPECT_TRUE(screen.contains(rect)) << when << ": " << name << " at " << describe(rect);
        }
    }
    static std::string describe(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    RecordingShellEvents m_shell;
};

TEST_F(MainWindowOnThisScreen, ShowsTheSalesScreenWhole) {
    const QStringList wanted = qEnvironmentVariable(screenUnderTest).split('x');
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(wanted[0].toInt(), wanted[1].toInt()));

    auto* window = own(new MainWindowApp());
    auto* home = new HomeScreen(std::nullopt, m_reads);
    window->setCentralWidget(home);
    // As the start shows it: centred, shown, focused, then full screen.
    WindowManager& manager = window->windowManager();
    manager.waitUntilReadyToShow(WindowOptions{}, {});
    runTask(manager.show());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    m_reads->drain();
    QCoreApplication::processEvents();

    EXPECT_EQ(window->frameGeometry().size(),
              MainWindowApp::normalSize.grownBy(window->windowHandle()->frameMargins())
                  .boundedTo(screen->availableSize()));
    const QPoint offCentre = window->frameGeometry().center() - screen->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << describe(window->frameGeometry());
    expectControlsOnScreen(window, "normal");

    // The two panes stay equal, and the grid keeps four square cards a row.
    EXPECT_LE(std::abs(home->productPane()->width() - home->paymentPane()->width()), 1);
    const auto cards = home->productPane()->findChildren<QPushButton*>("Coffee");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_LE(std::abs(cards[0]->width() - cards[0]->height()), 1) << describe(cards[0]->geometry());
    EXPECT_LE(cards[0]->width() * 4, home->productPane()->width());

    // To look at by eye: POS_SCREENSHOT_DIR=/some/folder.
    const QString shots = qEnvironmentVariable("POS_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window->grab().save(shots + "/sales-" + qEnvironmentVariable(screenUnderTest) + "-normal.png");

    runTask(manager.setFullScreen(true));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return window->geometry() == screen->geometry(); }, 5000))
        << describe(window->geometry());
    QCoreApplication::processEvents();
    expectControlsOnScreen(window, "full screen");
    if (!shots.isEmpty())
        window->grab().save(shots + "/sales-" + qEnvironmentVariable(screenUnderTest) + "-full.png");
}

// The till closed while a sale's receipt prints waits for it beneath its
// notice. Meanwhile nothing is typed, rung up or opened beneath: not a
// scanner's code with no Return whose end was still due in the search box,
// nor one the discount field held, nor a person's code and Enter, nor
// Ctrl+L; a dialog open over the till is put away. The notice says what
// the close waits for and what closing again leaves, and follows the wait.
class MainWindowCloseTest : public SalesScreenTest {
protected:
    // A code as a scanner types it, 5 ms a key, with no Return, into
    // `target`: the clock moves with the keys, but no wait falls due.
    void scanWithoutReturn(QWidget* target, const std::string& code) {
        for (const char c : code) {
            m_clock->advanceMicros(5000);
            StampedKeys::type(target, QChar(c), StampedKeys::stampNow());
        }
    }
};

TEST_F(MainWindowCloseTest, NothingReachesTheTillWhileItsCloseWaitsAndTheWaitIsTold) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    Settings::instance().setDouble(SettingsKeys::printerConnectTimeoutSeconds, 2);
    auto* window = own(new MainWindowApp());
    auto* home = new HomeScreen(std::nullopt, m_reads);
    window->setCentralWidget(home);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    SaleSession& sale = home->state().session();
    QLineEdit* search = home->productPane()->filter()->searchBox();
    auto* discount = home->findChild<QLineEdit*>("Discount");
    ASSERT_TRUE(discount);
    auto* dialog = new QDialog(window);
    dialog->show();
    // The cashier went back to the sales screen, the dialog left open.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool closed = false;
    QObject::connect(window, &MainWindowApp::closed, window, [&] { closed = true; });

    // Two codes whose end is still due as the close comes.
    search->setFocus();
    scanWithoutReturn(search, "COF-1");
    scanWithoutReturn(discount, "COF-1");
    std::optional<PrintsInFlight::Running> receipt(std::in_place, PrintsInFlight::shared(),
                                                   PrintsInFlight::Step::receipt);
    window->close();
    settle();
    ASSERT_FALSE(closed) << "the close waits for the receipt";
    auto* notice = window->findChild<FinishingNotice*>("FinishingSale");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->geometry(), window->rect());
    EXPECT_TRUE(notice->told().contains(
        "Printing the receipt (each printer is given up after 2 s without progress)."))
        << notice->told().join('\n').toStdString();
    EXPECT_TRUE(notice->told().contains("Close again to end now:"));
    EXPECT_FALSE(dialog->isVisible()) << "put away, its buttons out of reach";
    ASSERT_TRUE(QApplication::focusWidget()) << "the keys below are handed to the window";

    m_timers->advance(1500);
    settle();
    const QString searched = search->text();
    const QString discounted = discount->text();
    KeyScript keys;
    const int last = keys.type(0, "COF-1", 150);
    keys.enter(last + 150);
    keys.play(*m_timers, last + 1500);
    settle();
    // Through the shortcuts, to the widget with the keyboard and to the
    // search box, whose screen's shortcut it is.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_L, Qt::ControlModifier);
    // Keys sent to the fields themselves, as a field that held them sends them on.
    StampedKeys::press(discount, Qt::Key_5, "5", StampedKeys::stampNow());
    for (const char c : std::string("COF-1"))
        StampedKeys::type(search, QChar(c), StampedKeys::stampNow());
    StampedKeys::press(search, Qt::Key_Return, "\r", StampedKeys::stampNow());
    m_timers->advance(1500);
    settle();
    EXPECT_EQ(sale.lineCount(), 0u) << "nothing rung up beneath the notice";
    EXPECT_EQ(search->text(), searched);
    EXPECT_EQ(discount->text(), discounted);
    EXPECT_TRUE(m_shell.routes().empty()) << "no screen opened";
    EXPECT_TRUE(notice->isVisible());

    // The wait goes on to another step: the notice follows it.
    PrintsInFlight::Running storing(PrintsInFlight::shared(), PrintsInFlight::Step::storingSale);
    receipt.reset();
    settle();
    EXPECT_TRUE(notice->told().contains("Storing the sale."));
    EXPECT_FALSE(notice->told().contains(
        "Printing the receipt (each printer is given up after 2 s without progress)."));
    ASSERT_FALSE(closed);

    // A second close ends the till at once.
    window->close();
    settle();
    EXPECT_TRUE(closed);
}

// A till's screen of 1024x768 or 1366x768: the window fits it, and the
// cashier reaches every control of the sales screen.
TEST(MainWindowOnSmallScreens, TheSalesScreenFitsSmallScreens) {
    if (!qEnvironmentVariableIsEmpty(screenUnderTest))
        GTEST_SKIP() << "already on the screen under test";
    for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QJsonObject screen{{"name", "Till"},
                           {"x", 0},
                           {"y", 0},
                           {"width", size.width()},
                           {"height", size.height()},
                           {"logicalDpi", 96},
                           {"logicalBaseDpi", 96},
                           {"dpr", 1}};
        QFile config(dir.filePath("screens.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
        config.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
        environment.insert(screenUnderTest, QString::fromStdString(name));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=MainWindowOnThisScreen.ShowsTheSalesScreenWhole"});
        ASSERT_TRUE(program.waitForFinished(90000)) << name;
        const std::string output = program.readAll().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << name << "\n" << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << output;
        EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << name << "\n" << output;
    }
}

} // namespace
