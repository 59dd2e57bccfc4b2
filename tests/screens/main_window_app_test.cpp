#include "screens/main_window_app.h"

#include "fake_sales_reads.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "shell_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
