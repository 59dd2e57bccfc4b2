/*
 * Drives MyApp from start to shutdown on a fake clock and checks what the window shows, logs and
 * opens. A typical test writes Settings, calls root(), moves m_timers forward, lets pending work
 * run with FakeTimers::settle(), then looks at the navigator's top screen and depth, the message
 * bar or the log. Settings that steer the start have to be written before root(), because the
 * start acts on them. Much of the state is process-wide: the settings, the navigator and messenger
 * keys, the installed ShellEvents, the route table and LocalServer::defaults(). A change to one of
 * these can therefore reach past the window that made it.
 */
#include "api/lan/local_server.h"
#include "api/lan/notification_sender.h"
#include "fake_desktop_notifications.h"
#include "fake_speech.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/home_screen.h"
#include "screens/kitchen_display/arrival_popup.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/login_screen.h"
#include "screens/multi_window.h"
#include "screens/my_app.h"
#include "screens/setting_widget/settings_screen.h"
#include "screens/splash_screen.h"
#include "screens/sub_window_app.h"
#include "screens/sub_window_screen.h"
#include "screens/widgets/message_bar.h"
#include "shell_fixture.h"
#include "state/load_backend_widget/product_load_mark.h"

#include <QImage>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

// Fixture for tests of the main window. Time passes when a test advances m_timers, so delays of
// seconds cost no real waiting and can be checked to the millisecond.
class MyAppTest : public ShellTest {
protected:
    // Builds the main window and shows it at a fixed size. It has to be shown because some tests
    // click through its native window handle, which a widget does not have until its native window
    // is created. On return the start has already run as far as it goes without the clock, for
    // example the attempt to open the LAN server.
    MyApp* root() {
        auto* app = own(new MyApp());
        app->resize(1024, 768);
        app->show();
        return app;
    }
    // The main window's root once a saved login has opened the sales screen
    // after the splash.
    MyApp* loggedInRoot() {
        // The saved values must be there before root() is called. Without the username, password
        // and token the same wait ends on LoginScreen instead, as BeforeALoginACallOpensNoScreen
        // shows.
        auto& s = Settings::instance();
        for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
            s.setString(key, "saved");
        // With a location chosen the sales screen's top bar opens no other screen.
        s.setInt(SettingsKeys::selectedLocationId, 1);
        auto* app = root();
        m_timers->advance(Timers::durations().splashMs);
        FakeTimers::settle();
        // The fake clock ends the splash, but the sales screen may still need turns of the real
        // event loop, hence the polling wait. EXPECT is used because gtest's ASSERT macros need a
        // function returning void; on failure the caller still gets the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(app->navigator()->top()); }));
        return app;
    }
    // Runs the coroutine to its end and gives the ids of the customer windows that exist now. Ids
    // count up from 1, and a closed window drops out of the list.
    std::vector<int> subWindowIds() { return runTask(MultiWindow::getAllSubWindowIds()); }
};

TEST_F(MyAppTest, TheCustomerWindowComesOnceTenSecondsAfterStartAtTheSavedFrame) {
    LogCapture log;
    auto& s = Settings::instance();
    s.setBool(SettingsKeys::showSubWindow, true);
    // The frame is stored as four doubles and requested as an integer rectangle: offsets 1920 and
    // 10 with size 1024 by 600 become QRect(1920, 10, 1024, 600).
    s.setDouble(SettingsKeys::offsetX, 1920);
    s.setDouble(SettingsKeys::offsetY, 10);
    s.setDouble(SettingsKeys::width, 1024);
    s.setDouble(SettingsKeys::height, 600);
    root();
    // Stops one millisecond short of the delay. 9999 ms gives no window and one more millisecond
    // gives window 1, so a change of the delay in either direction fails here.
    m_timers->advance(9999);
    EXPECT_TRUE(subWindowIds().empty());
    m_timers->advance(1);
    ASSERT_EQ(subWindowIds(), std::vector<int>{1});
    auto* customer = qobject_cast<SubWindowApp*>(MultiWindow::fromWindowId(1).window());
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->isVisible());
    EXPECT_EQ(MultiWindow::requestedFrame(1), QRect(1920, 10, 1024, 600));
    EXPECT_EQ(customer->size(), QSize(1024, 600));
    EXPECT_EQ(
        customer->arguments(),
        (Json{{"args1", "Sub window"}, {"args2", 100}, {"args3", true}, {"business", "business_test"}}));
    EXPECT_TRUE(qobject_cast<SubWindowScreen*>(customer->root()->navigator()->top()));
    // The start stores the id of the window it made, so other code can find the window through the
    // settings.
    EXPECT_EQ(s.getInt(SettingsKeys::subWindowId), 1);

    // The customer window's own root start runs as well and finds itself.
    m_timers->advance(10000);
    // showSubWindow is still true when the customer window's own ten seconds are over, so what
    // prevents a window 2 is the look at the existing ids. Without that look, windows would go on
    // opening further windows.
    EXPECT_EQ(subWindowIds(), std::vector<int>{1});
    EXPECT_TRUE(log.contains("Sub-window already exists with IDs: [1]")) << log.all();
}

TEST_F(MyAppTest, TheFrameDefaultsWhenNothingIsSaved) {
    Settings::instance().setBool(SettingsKeys::showSubWindow, true);
    root();
    m_timers->advance(10000);
    auto* customer = MultiWindow::fromWindowId(1).window();
    ASSERT_NE(customer, nullptr);
    // With no offsets or size saved, the frame falls back to 800 by 800 at (1000, 0).
    EXPECT_EQ(MultiWindow::requestedFrame(1), QRect(1000, 0, 800, 800));
    EXPECT_EQ(customer->size(), QSize(800, 800));
}

TEST_F(MyAppTest, NoCustomerWindowUnlessAskedFor) {
    // The first pass leaves the setting unsaved and the second saves false. Both must mean no
    // customer window, so a missing value counts as false.
    for (const std::optional<bool> show : {std::optional<bool>(), std::optional<bool>(false)}) {
        auto& s = Settings::instance();
        // An id left from an earlier run names a window that no longer exists. root() resets it to
        // 0 at once, before the clock moves.
        s.setInt(SettingsKeys::subWindowId, 5);
        // Tests whether the optional holds a value, not whether that value is true; the false of
        // the second pass is therefore saved.
        if (show)
            s.setBool(SettingsKeys::showSubWindow, *show);
        root();
        EXPECT_EQ(s.getInt(SettingsKeys::subWindowId), 0);
        // Six times the ten-second delay, so a window that merely comes late would be noticed as
        // well.
        m_timers->advance(60000);
        EXPECT_TRUE(subWindowIds().empty());
    }
}

TEST_F(MyAppTest, AnExistingWindowIsNamedAndNotDoubled) {
    LogCapture log;
    Settings::instance().setBool(SettingsKeys::showSubWindow, true);
    // Both windows are made directly, before the main window starts, and get the ids 1 and 2. The
    // start must then find them, log both and add no third.
    runTask(MultiWindow::createWindow("{}"));
    runTask(MultiWindow::createWindow("{}"));
    root();
    m_timers->advance(10000);
    EXPECT_EQ(subWindowIds(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.contains("Sub-window already exists with IDs: [1, 2]")) << log.all();

    // A window closed by the user leaves the list.
    MultiWindow::fromWindowId(1).window()->close();
    FakeTimers::settle();
    EXPECT_EQ(subWindowIds(), std::vector<int>{2});
}

TEST_F(MyAppTest, AWindowThatCannotBeMadeIsOnlyLogged) {
    LogCapture log;
    Settings::instance().setBool(SettingsKeys::showSubWindow, true);
    MultiWindow::setLauncher([](QStringList) -> QCoro::Task<QWidget*> {
        return [](int) -> QCoro::Task<QWidget*> {
            // The co_return after the throw is not reached, but it makes the lambda a coroutine.
            // The exception is therefore kept in the task and thrown again where the task is
            // awaited, not out of the call to the launcher.
            throw std::runtime_error("no display");
            co_return nullptr;
        }(0);
    });
    auto* app = root();
    m_timers->advance(10000);
    EXPECT_TRUE(log.contains("Error creating sub-window: no display")) << log.all();
    EXPECT_TRUE(subWindowIds().empty());
    EXPECT_TRUE(qobject_cast<LoginScreen*>(app->navigator()->top())) << "the main window goes on";
}

TEST_F(MyAppTest, ALanNotificationOpensTheKitchenDisplayOfItsOwnWindowOnceLoggedIn) {
    std::vector<Json> opened;
    // Replaces the builder of the kitchen display route with one that records the arguments it
    // gets, so the test can count the openings and read what was passed.
    AppNavigator::registerRoute(RouteNames::kitchenDisplayPage, [&opened](const Json& arguments) -> QWidget* {
        opened.push_back(arguments);
        return new QLabel("kitchen");
    });
    // The builder above holds a reference to the local vector, so it must be gone from the
    // process-wide route table when the test ends. A destructor does this even when an ASSERT
    // returns early, and since this object is declared after the vector, it runs while the vector
    // still exists.
    struct Restore {
        ~Restore() {
            AppNavigator::registerRoute(RouteNames::kitchenDisplayPage,
                                        [](const Json&) -> QWidget* { return new QLabel; });
        }
    } restore;
    auto* main = root();
    auto* customer = own(new SubWindowApp(1, Json::object(), Language()));
    EXPECT_EQ(navigatorKey().currentState(), main->navigator()) << "a second window keeps its own navigator";

    customer->root()->onNotificationArrived("Table 4", "Order ready");
    EXPECT_EQ(customer->root()->navigator()->depth(), 2) << "the customer window needs no login";
    main->onNotificationArrived("Waiter", "Come to the kitchen");
    EXPECT_EQ(main->navigator()->depth(), 1) << "nothing over the splash";
    // The one opening is the customer window's. The main window did not even call the route's
    // builder.
    ASSERT_EQ(opened.size(), 1u);

    // The customer window goes first: its end must not clear keys that belong to the main window.
    // Deleting the main window then empties both keys, so no pointer to a destroyed navigator or
    // message bar stays behind.
    delete customer;
    EXPECT_EQ(navigatorKey().currentState(), main->navigator());
    delete main;
    EXPECT_EQ(navigatorKey().currentState(), nullptr);
    EXPECT_EQ(messengerKey().currentState(), nullptr);

    main = loggedInRoot();
    const int depth = main->navigator()->depth();
    main->onNotificationArrived("Waiter", "Come to the kitchen");
    EXPECT_EQ(main->navigator()->depth(), depth + 1);
    ASSERT_EQ(opened.size(), 2u);
    // Index 0 is the customer window's opening from before, so index 1 is the main window's. Title
    // and message arrive as the route's arguments.
    EXPECT_EQ(opened[1], (Json{{"title", "Waiter"}, {"message", "Come to the kitchen"}}));
}

// Before anyone logged in on the main window, and again once they logged
// out, a call is shown and spoken but opens nothing; a screen opened from the
// sales screen does not count as a logout.
TEST_F(MyAppTest, BeforeALoginACallOpensNoScreen) {
    FakeSpeech speech;
    LogCapture log;
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    auto* app = root();
    // The sender goes over loopback to the port the window's own server reports, so these calls
    // pass through the real receiving path. Further down, onNotificationArrived() is called
    // directly and skips the network.
    NotificationSender sender("127.0.0.1", app->localServer()->port());
    ASSERT_TRUE(runTask(sender.sendNotification("Table 4", "Order ready"))) << "answered as always";
    EXPECT_TRUE(qobject_cast<SplashScreen*>(app->navigator()->top()));
    m_timers->advance(Timers::durations().splashMs);
    FakeTimers::settle();
    ASSERT_TRUE(qobject_cast<LoginScreen*>(app->navigator()->top()));
    app->shellEvents().goTo(Route{RouteNames::settingsScreen, nullptr});
    ASSERT_TRUE(runTask(sender.sendNotification("Table 5", "Order ready")));
    EXPECT_TRUE(qobject_cast<SettingsScreen*>(app->navigator()->top())) << "settings from the login screen";
    // The login screen and the settings over it. A kitchen display opened by the call would have
    // made it 3.
    EXPECT_EQ(app->navigator()->depth(), 2);
    EXPECT_TRUE(log.contains("🔔 Table 5: Order ready")) << log.all();
    // One for the call during the splash and one for the call over the settings: speaking does not
    // depend on the login.
    EXPECT_EQ(speech.spoken().size(), 2u);
    EXPECT_EQ(app->findChild<ArrivalPopup*>(), nullptr);

    // Logged in, a screen over the sales screen; then logged out over it.
    app->shellEvents().replaceWith(Route{RouteNames::homeScreen, nullptr});
    FakeTimers::settle();
    // The stack is now login, sales screen, settings. The login state has to hold although the
    // sales screen is no longer on top.
    app->shellEvents().goTo(Route{RouteNames::settingsScreen, nullptr});
    EXPECT_TRUE(app->loggedIn());
    app->shellEvents().goTo(Route{RouteNames::loginScreen, nullptr});
    EXPECT_FALSE(app->loggedIn());
    app->onNotificationArrived("Table 6", "Order ready");
    EXPECT_TRUE(qobject_cast<LoginScreen*>(app->navigator()->top()));
    // Takes the login screen off again, which uncovers the settings above the sales screen. Nobody
    // signs in anew, yet the next call opens the display, so the login state follows the screens
    // on the stack.
    app->shellEvents().goBack();
    app->onNotificationArrived("Table 6", "Order ready");
    EXPECT_TRUE(qobject_cast<KitchenDisplayPage*>(app->navigator()->top()));
}

TEST_F(MyAppTest, AMessageStaysFourSecondsUnlessTheNextReplacesIt) {
    auto* app = root();
    MessengerState* messenger = messengerKey().currentState();
    ASSERT_EQ(messenger, app->messageBar());
    messenger->showMessage("Login Successful!");
    EXPECT_EQ(app->messageBar()->currentText(), "Login Successful!");
    // The first message would end at 4 s. The second comes at 3 s, is still there at 4 s and ends
    // at 7 s. If the first message's timer were left running, it would clear the second after one
    // second.
    m_timers->advance(3000);
    messenger->showMessage("Please enter username and password");
    m_timers->advance(1000);
    EXPECT_EQ(app->messageBar()->currentText(), "Please enter username and password")
        << "the first message's time does not cut the second short";
    m_timers->advance(3000);
    EXPECT_EQ(app->messageBar()->currentText(), "");
    // The second argument is a display time in milliseconds that replaces the usual four seconds.
    messenger->showMessage("short", 500);
    m_timers->advance(500);
    EXPECT_EQ(app->messageBar()->currentText(), "");
}

TEST_F(MyAppTest, TheInstalledShellEventsReachTheMainWindowInEachKindsColour) {
    // With a location chosen the sales screen's top bar opens no other screen.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    auto* app = root();
    auto* customer = own(new SubWindowApp(1, Json::object(), Language()));
    ShellEvents& shell = ShellEvents::installed();
    ASSERT_EQ(&shell, &app->shellEvents()) << "the main window's, not the customer window's";

    EXPECT_EQ(MessageBar::colourOf(MessageKind::information), QColor("#323232"));
    EXPECT_NE(MessageBar::colourOf(MessageKind::success), MessageBar::colourOf(MessageKind::error));
    for (MessageKind kind : {MessageKind::success, MessageKind::error, MessageKind::information}) {
        // The text is the same in each pass, and each message replaces the one before at once, so
        // the kind and the painted colour are what tell the passes apart.
        shell.showMessage("Setting updated!", kind);
        MessageBar* bar = app->messageBar();
        EXPECT_EQ(bar->currentText(), "Setting updated!");
        EXPECT_EQ(bar->currentKind(), kind);
        // Reads a pixel of the rendered bar near its left edge at half height, so the colour is
        // checked as painted and not just as reported by currentKind().
        const QImage shown = bar->grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(4, shown.height() / 2)), MessageBar::colourOf(kind))
            << static_cast<int>(kind);
    }
    shell.showMessage("short", MessageKind::error, 800);
    m_timers->advance(800);
    EXPECT_EQ(app->messageBar()->currentText(), "");

    shell.goTo(Route{RouteNames::settingsScreen, nullptr});
    EXPECT_TRUE(qobject_cast<SettingsScreen*>(app->navigator()->top()));
    EXPECT_EQ(app->navigator()->depth(), 2);
    shell.goBack();
    EXPECT_EQ(app->navigator()->depth(), 1);
    shell.replaceWith(Route{RouteNames::homeScreen, nullptr});
    FakeTimers::settle();
    EXPECT_TRUE(qobject_cast<HomeScreen*>(app->navigator()->top()));
    // replaceWith() swaps the top screen, so the depth stays 1, where goTo() would have made it 2.
    EXPECT_EQ(app->navigator()->depth(), 1);
    EXPECT_EQ(customer->root()->navigator()->depth(), 1);
    EXPECT_EQ(customer->root()->messageBar()->currentText(), "");

    delete app;
    // From here on only the address of the old reference is used, since its window is gone.
    // installed() must still return an object that accepts calls, as code that outlives the window
    // may go on sending messages; the call below has to pass without a crash.
    EXPECT_NE(&ShellEvents::installed(), &shell) << "a closed window is no longer told anything";
    ShellEvents::installed().showMessage("after the window", MessageKind::information);
}

TEST_F(MyAppTest, APushedRouteKeepsItsNameAndReportsItsEndOnceWhenPoppedOrReplaced) {
    auto* app = root();
    ShellEvents& shell = ShellEvents::installed();
    int ended = 0;
    shell.goTo(Route{RouteNames::settingsScreen, nullptr, "settings"}, [&] { ++ended; });
    QWidget* settings = app->navigator()->top();
    auto* inner = new QLabel(settings);
    // The name is found by going from the given widget to the screen that contains it, so a widget
    // deep inside a screen can ask which route it belongs to.
    EXPECT_EQ(AppNavigator::routeNameOf(inner), "settings") << "asked from a widget inside the screen";
    EXPECT_EQ(AppNavigator::routeNameOf(settings), "settings");
    EXPECT_EQ(AppNavigator::routeNameOf(app->navigator()->widget(0)), "") << "a route pushed without a name";
    EXPECT_EQ(AppNavigator::routeNameOf(app), "") << "outside any navigator";

    // Pushed without a callback over the named screen. The first goBack() ends this one and leaves
    // the count at 0, the second ends the named screen and makes it 1, and the third must not
    // report that end again.
    shell.goTo(Route{RouteNames::settingsScreen, nullptr});
    shell.goBack();
    EXPECT_EQ(ended, 0) << "the screen above it ended, not this one";
    shell.goBack();
    EXPECT_EQ(ended, 1);
    shell.goBack();
    EXPECT_EQ(ended, 1) << "ends are reported once";

    shell.goTo(Route{RouteNames::settingsScreen, nullptr}, [&] { ++ended; });
    shell.replaceWith(Route{RouteNames::settingsScreen, nullptr});
    // The count goes from 1 to 2: the callback belongs to the screen that was replaced, not to the
    // one that took its place.
    EXPECT_EQ(ended, 2) << "replaced counts as ended";
}

TEST_F(MyAppTest, ANotificationFromAnotherTerminalOpensTheKitchenDisplay) {
    FakeSpeech speech;
    auto* app = loggedInRoot();
    LogCapture log;
    ASSERT_NE(app->localServer(), nullptr);
    NotificationSender sender("127.0.0.1", app->localServer()->port());
    EXPECT_TRUE(runTask(sender.sendNotification("Table 4", "Order ready")));
    // The display is already on top when the sender has its answer, so no wait is needed here. The
    // pop-up comes later, which is why the next line polls for it.
    ASSERT_NE(qobject_cast<KitchenDisplayPage*>(app->navigator()->top()), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->findChild<ArrivalPopup*>() != nullptr; }));
    auto* popup = app->findChild<ArrivalPopup*>();
    EXPECT_EQ(popup->findChild<QLabel*>("PopupTitle")->text(), "Table 4");
    EXPECT_EQ(popup->findChild<QLabel*>("PopupMessage")->text(), "Order ready");
    EXPECT_TRUE(log.contains("🔔 Table 4: Order ready")) << "no notification service here: " << log.all();
    EXPECT_EQ(speech.spoken().size(), 1u);
}

TEST_F(MyAppTest, NotificationsInARowRefreshTheDisplayOnTopInsteadOfStacking) {
    FakeSpeech speech;
    FakeDesktopNotifications toasts;
    auto* app = loggedInRoot();
    const int depth = app->navigator()->depth();
    NotificationSender sender("127.0.0.1", app->localServer()->port());
    ASSERT_TRUE(runTask(sender.sendNotification("Table 4", "Order ready")));
    // Keeps the pointer to this display. Later comparisons with it prove that the same page is
    // refreshed, which a check of the type alone would not.
    auto* display = qobject_cast<KitchenDisplayPage*>(app->navigator()->top());
    ASSERT_NE(display, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(runTask(sender.sendNotification("Order #" + std::to_string(i), "Ready")));
    EXPECT_EQ(app->navigator()->top(), display);
    EXPECT_EQ(app->navigator()->depth(), depth + 1) << "one display, whatever the number of notifications";

    // Markup and a line break from the other terminal: the toast gets them
    // escaped, the display shows them as sent, the console keeps one line.
    LogCapture log;
    // The line break is followed by text that looks like the server's own start message. Printed
    // unchanged, it would stand in the console as a line of its own.
    const std::string title = "<b>Table 5</b>\n✅ Server running on http://10.0.0.9:8888";
    const std::string message = "Fish & <i>chips</i> <img src='file:///etc/passwd'>";
    ASSERT_TRUE(runTask(sender.sendNotification(title, message)));
    EXPECT_EQ(app->navigator()->top(), display);
    ASSERT_FALSE(toasts.toasts().empty());
    // The toast text has &, < and > escaped, so a notification service that understands markup
    // shows the characters and does not act on them. The line break and the single quotes stay as
    // they are.
    EXPECT_EQ(toasts.toasts().back().title,
              "&lt;b&gt;Table 5&lt;/b&gt;\n✅ Server running on http://10.0.0.9:8888");
    EXPECT_EQ(toasts.toasts().back().body,
              "Fish &amp; &lt;i&gt;chips&lt;/i&gt; &lt;img src='file:///etc/passwd'&gt;");
    // The display still has the pop-up of an earlier call for a while, or none in between, so the
    // wait checks for both a pop-up and the new title.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return display->popup() &&
               display->popup()->findChild<QLabel*>("PopupTitle")->text() == QString::fromStdString(title);
    }));
    EXPECT_EQ(display->popup()->findChild<QLabel*>("PopupMessage")->text(), QString::fromStdString(message));
    // In the console the line break is replaced by a question mark, which keeps title and message
    // on one line.
    ASSERT_TRUE(log.contains("<b>Table 5</b>?✅ Server running")) << log.all();
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // rfind() with position 0 matches only at the start of the string. The text may appear
        // inside a line, but no line may begin with it.
        EXPECT_NE(line.rfind("✅ Server running on http://10.0.0.9", 0), 0u) << "a forged line: " << line;
    }
    // One first call, five in the loop and one with markup make seven: refreshing the open display
    // does not silence a call.
    EXPECT_EQ(speech.spoken().size(), 7u);

    // One "Return Home" leaves the display.
    app->shellEvents().goBack();
    EXPECT_EQ(qobject_cast<KitchenDisplayPage*>(app->navigator()->top()), nullptr);
    EXPECT_EQ(app->navigator()->depth(), depth);
}

// Three calls 2 s apart, then the cashier presses the display's back arrow
// about once a second, through the window as a person does. Each call used
// to add a pop-up of its own whose veil took the presses until 6 s after the
// last call: five presses to reach the sales screen.
TEST_F(MyAppTest, AfterThreeCallsTheSalesScreenIsTwoPressesAway) {
    FakeSpeech speech;
    auto* app = loggedInRoot();
    QWidget* sales = app->navigator()->top();
    NotificationSender sender("127.0.0.1", app->localServer()->port());
    for (int call = 0; call < 3; ++call) {
        if (call > 0)
            m_timers->advance(2000);
        ASSERT_TRUE(runTask(sender.sendNotification("Table " + std::to_string(call), "Order ready")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->findChild<ArrivalPopup*>() != nullptr; }));
    }
    auto* display = qobject_cast<KitchenDisplayPage*>(app->navigator()->top());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(app->navigator()->depth(), 3) << "the login, the sales screen and one display";
    // An object given to deleteLater() remains a child until its deferred delete is handled.
    // Sending those events now keeps findChildren() from counting pop-ups that were already
    // replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto popups = app->findChildren<ArrivalPopup*>();
    ASSERT_EQ(popups.size(), 1u) << "one veil, the latest call's";
    EXPECT_EQ(popups[0]->findChild<QLabel*>("PopupTitle")->text(), "Table 2");

    auto* back = display->findChild<QToolButton*>("Return Home");
    ASSERT_NE(back, nullptr);
    // The position of the arrow in window coordinates. The click goes to the native window and
    // lands on whatever lies on top there, so a veil over the arrow takes it, as it would for a
    // person.
    const QPoint at = back->mapTo(app, back->rect().center());
    int presses = 0;
    // The limit of ten presses ends the loop with a failed check if the sales screen is never
    // reached, instead of hanging.
    while (app->navigator()->top() != sales && presses < 10) {
        m_timers->advance(1000);
        QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++presses;
    }
    EXPECT_EQ(app->navigator()->top(), sales);
    EXPECT_EQ(presses, 2) << "one press closes the pop-up, the next goes back";
}

TEST_F(MyAppTest, ASecondWindowFindingThePortTakenGoesOnWithoutItsServer) {
    QTcpServer holder;
    // Port 0 lets the system pick a free port, which the holder keeps for the whole test. The
    // window is then told to use exactly that port.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 saved = LocalServer::defaults().port;
    LocalServer::defaults().port = holder.serverPort();
    LogCapture log;
    auto* app = root();
    // The default port is process-wide, so it is put back as soon as root() has made its attempt
    // to listen. The checks after it then cannot leave the changed port to later tests.
    LocalServer::defaults().port = saved;
    EXPECT_TRUE(log.contains("❌ LAN notification server: cannot listen on 127.0.0.1:" +
                             std::to_string(holder.serverPort())))
        << log.all();
    EXPECT_FALSE(log.contains("Server running")) << log.all();
    m_timers->advance(Timers::durations().splashMs);
    EXPECT_TRUE(qobject_cast<LoginScreen*>(app->navigator()->top())) << "the window goes on";
}

// The last product load was cut short in an earlier run: the cards may show
// no price, and the start says why and what to do, once, on the sales screen.
TEST_F(MyAppTest, ALoadCutShortBeforeTheStartIsToldOnceWhenTheSalesScreenIsOnShow) {
    auto& s = Settings::instance();
    // Written out here instead of using loggedInRoot(), because the message bar must be checked
    // between root() and the end of the splash.
    for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
        s.setString(key, "saved");
    s.setInt(SettingsKeys::selectedLocationId, 1);
    s.setBool(SettingsKeys::productLoadCut, true);
    auto* app = root();
    EXPECT_EQ(app->messageBar()->currentText(), "") << "held over the splash";

    m_timers->advance(Timers::durations().splashMs);
    FakeTimers::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(app->navigator()->top()); }));
    EXPECT_EQ(app->messageBar()->currentText().toStdString(), ProductLoadMark::noticeFor(false));
    EXPECT_EQ(app->messageBar()->currentKind(), MessageKind::error);
    m_timers->advance(Timers::durations().cutLoadNoticeMs);
    EXPECT_EQ(app->messageBar()->currentText(), "");

    // Leaving the sales screen and returning puts it on show a second time, which is the event
    // that brought the notice up the first time.
    app->shellEvents().goTo(Route{RouteNames::settingsScreen, nullptr});
    app->shellEvents().goBack();
    ASSERT_TRUE(qobject_cast<HomeScreen*>(app->navigator()->top()));
    EXPECT_EQ(app->messageBar()->currentText(), "") << "told once";
    // Telling the user does not lower the mark, so "told once" has to be remembered apart from it.
    EXPECT_TRUE(ProductLoadMark::isRaised()) << "until a load stores every record";
}

TEST_F(MyAppTest, APortTakenAtStartIsToldOnceWhenTheSalesScreenIsOnShow) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 saved = LocalServer::defaults().port;
    LocalServer::defaults().port = holder.serverPort();
    LogCapture log;
    auto& s = Settings::instance();
    for (const char* key : {SettingsKeys::username, SettingsKeys::password, SettingsKeys::token})
        s.setString(key, "saved");
    s.setInt(SettingsKeys::selectedLocationId, 1);
    auto* app = root();
    // Put back before the first ASSERT that follows, since a failing ASSERT leaves the test at
    // once.
    LocalServer::defaults().port = saved;
    EXPECT_TRUE(log.contains("❌ LAN notification server: cannot listen on 127.0.0.1:" +
                             std::to_string(holder.serverPort())))
        << "the console line stays: " << log.all();
    EXPECT_EQ(app->messageBar()->currentText(), "") << "held over the splash";

    m_timers->advance(Timers::durations().splashMs);
    FakeTimers::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<HomeScreen*>(app->navigator()->top()); }));
    const QString notice =
        QString("Waiter calls are off: port %1 is used by another program.").arg(holder.serverPort());
    EXPECT_EQ(app->messageBar()->currentText(), notice);
    EXPECT_EQ(app->messageBar()->currentKind(), MessageKind::error);
    // Ordinary messages replace each other, but this notice holds its place for its full time. The
    // login message is queued, not dropped, and appears when the notice ends.
    app->shellEvents().showMessage("Login Successful!", MessageKind::success);
    EXPECT_EQ(app->messageBar()->currentText(), notice) << "the next message waits for it";
    m_timers->advance(Timers::durations().lanPortNoticeMs);
    EXPECT_EQ(app->messageBar()->currentText(), "Login Successful!");
    // Lets the queued message run out too, so that an empty bar at the end really means the notice
    // did not come back.
    m_timers->advance(Timers::durations().messageBarMs);

    // Told once: the sales screen on show again says nothing more.
    app->shellEvents().goTo(Route{RouteNames::settingsScreen, nullptr});
    app->shellEvents().goBack();
    ASSERT_TRUE(qobject_cast<HomeScreen*>(app->navigator()->top()));
    EXPECT_EQ(app->messageBar()->currentText(), "");
}
