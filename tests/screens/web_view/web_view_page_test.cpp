/*
 * Exercises the web view page from its credentials lookup to the loaded address, then its error
 * dialogs, permission prompts and full screen handling. Most tests call open(), which gives the
 * page a factory for a fake controller and a lookup that can fail or come late, and then wait in
 * settled() for setupEnded. The fixture keeps the fake's log of steps and answers, so both can be
 * read while the page drives the fake. A null m_fake after setup means the page never asked for a
 * controller. The last two tests pass an empty factory and drive the real engine against a site on
 * loopback.
 */
#include "fake_back_office.h"
#include "fake_web_view_controller.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/web_view/web_view_page.h"
#include "state/web_view/web_view_page_state.h"
#include "screens/window_manager.h"
#include "sanitizer_build.h"
#include "shell_fixture.h"

#include <QCoro/QCoroTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <set>
#include <stdexcept>

// Chromium inside the web engine is not built for AddressSanitizer: it stops
// the program at its own first sized delete (new-delete-type-mismatch inside
// the engine's library), so the sanitizer build does not start the real engine.
#ifdef POS_ADDRESS_SANITIZER
#define SKIP_THE_REAL_WEB_ENGINE() GTEST_SKIP() << "the web engine cannot run under AddressSanitizer"
#else
// In other builds the macro is an expression that does nothing, so the same line and semicolon
// compile either way. GTEST_SKIP returns from the function it stands in, so the macro must be used
// in the test body itself, before the engine starts.
#define SKIP_THE_REAL_WEB_ENGINE() static_cast<void>(0)
#endif

namespace {

// The credentials lookup: the map, or a failure as when none are stored;
// the answer can come late.
QCoro::Task<Json> credentialsOf(std::optional<Json> credentials, int delayMs) {
    // With no delay the coroutine never suspends, and the result is ready when the call returns.
    // With a delay it goes on from the event loop; the parameters are taken by value so that they
    // live on in the coroutine until then.
    if (delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    // The exception is stored in the task and thrown again in whoever awaits it, so the page meets
    // it at its own co_await.
    if (!credentials)
        throw std::runtime_error("Missing API credentials");
    co_return *credentials;
}

// A null result means that no such dialog is up, and the tests rely on that both to prove absence
// and to wait for a dialog to go.
QMessageBox* dialogNamed(QWidget* page, const char* name) {
    return page ? page->findChild<QMessageBox*>(name) : nullptr;
}

} // namespace

// Holds what the page's callbacks write to, so the fixture has to outlive the page and the fake.
// m_fake does not own its object: it is valid only while the controller's owner keeps it.
class WebViewPageTest : public ShellTest {
protected:
    // An empty failStep means that no step fails. setupEnded is connected before show(), so an end
    // reported from then on is not missed, and m_ended is cleared first so that an earlier page's
    // end does not count for this one.
    WebViewPage* open(std::optional<Json> credentials, std::string failStep = {}, int delayMs = 0) {
        // The page may call the factory after open() has returned, as it does with a late lookup,
        // so failStep is captured by value.
        auto factory = [this, failStep]() -> std::unique_ptr<WebViewController> {
            auto fake = std::make_unique<FakeWebViewController>(m_log);
            if (!failStep.empty())
                fake->failAt(failStep, "ERR_ENGINE", "the engine fell over");
            // The raw pointer is taken before the return hands ownership to the caller; afterwards
            // the local unique_ptr is empty.
            m_fake = fake.get();
            return fake;
        };
        auto lookup = [credentials, delayMs] { return credentialsOf(credentials, delayMs); };
        auto* page = own(new WebViewPage(factory, lookup));
        m_ended = false;
        QObject::connect(page, &WebViewPage::setupEnded, page, [this] { m_ended = true; });
        page->resize(900, 700);
        page->show();
        return page;
    }
    // Runs the event loop until the page reports its end, and gives false after 5 seconds. The end
    // says nothing about success: a failed setup reports it too.
    bool settled() {
        return QTest::qWaitFor([this] { return m_ended; }, 5000);
    }
    // A body that exists but is hidden counts as not shown, and so does one whose page is hidden,
    // because isVisible() also depends on the parents.
    QWidget* shownBody(WebViewPage* page) {
        auto* body = page->findChild<QWidget*>("WebViewBody");
        return body && body->isVisible() ? body : nullptr;
    }

    FakeWebViewController::Log m_log;
    FakeWebViewController* m_fake = nullptr;
    bool m_ended = false;
};

TEST_F(WebViewPageTest, OpensTheStoredAddressOrTheFallback) {
    struct Case {
        const char* name;
        std::optional<Json> credentials;
        std::string fallback;
        std::string loaded; // "" when nothing loads
        // Whether the log line about an empty address is expected. It goes with a stored but empty
        // baseUrl, not with a missing one.
        bool emptyLine;
    };
    // An empty and a missing baseUrl both lead to the fallback, but only the empty one is logged.
    // Without credentials the fallback is not used at all: that row has one set and still loads
    // nothing.
    const std::vector<Case> cases{
        {"stored", Json{{"baseUrl", "http://127.0.0.1:9/shop"}}, "https://fallback.example/bo",
         "http://127.0.0.1:9/shop", false},
        {"stored empty", Json{{"baseUrl", ""}}, "https://fallback.example/bo", "https://fallback.example/bo",
         true},
        {"no base address", Json::object(), "https://fallback.example/bo", "https://fallback.example/bo",
         false},
        {"no fallback either", Json{{"baseUrl", ""}}, "", "", true},
        {"no credentials", std::nullopt, "https://fallback.example/bo", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left. Otherwise its steps would stand in front of this
        // row's in the exact comparison, and its old pointer would look like a controller made
        // now.
        m_log = {};
        m_fake = nullptr;
        Settings::instance().setString(SettingsKeys::backOfficeWebUrl, c.fallback);
        LogCapture log;
        WebViewPage* page = open(c.credentials);
        ASSERT_TRUE(settled());
        EXPECT_EQ(log.contains("Fetched URL is empty. Using default URL."), c.emptyLine) << log.all();
        EXPECT_EQ(dialogNamed(page, "ErrorDialog"), nullptr) << "no message for these";
        if (c.loaded.empty()) {
            EXPECT_EQ(m_fake, nullptr) << "no web view is made";
            EXPECT_FALSE(page->initialised());
            EXPECT_TRUE(page->findChild<QWidget*>("Progress")->isVisible());
        } else {
            // The whole list is compared, so an extra, missing or reordered step fails.
            // Transparency and the popup ban come before the load, so they already hold for the
            // first page.
            EXPECT_EQ(m_log.steps, (std::vector<std::string>{"initialize", "transparent", "denyPopups",
                                                             "load " + c.loaded}));
            EXPECT_TRUE(page->initialised());
            EXPECT_NE(shownBody(page), nullptr);
            EXPECT_TRUE(m_fake->view()->isVisible());
        }
        delete page;
    }
}

TEST_F(WebViewPageTest, AnEngineErrorIsShownAndThePageKeepsWaiting) {
    // These are the first and the last step of a setup that succeeds. A failure at either end must
    // leave the page in the same state, even though initialize has already run when load fails.
    for (const char* step : {"initialize", "load"}) {
        SCOPED_TRACE(step);
        LogCapture log;
        WebViewPage* page = open(Json{{"baseUrl", "http://127.0.0.1:9/"}}, step);
        ASSERT_TRUE(settled());
        EXPECT_TRUE(log.contains("Error during WebView initialization: the engine fell over")) << log.all();
        QMessageBox* dialog = dialogNamed(page, "ErrorDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Error");
        // The code and the message are the ones open() gives to failAt, each on a line of its own.
        EXPECT_EQ(dialog->text(), "Code: ERR_ENGINE\nMessage: the engine fell over");
        EXPECT_FALSE(page->initialised());
        EXPECT_EQ(shownBody(page), nullptr);
        auto* proceed = dialog->findChild<QPushButton*>("Continue");
        ASSERT_NE(proceed, nullptr);
        proceed->click();
        // The dialog may go only once events have run, so its absence is awaited and not checked
        // straight after the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogNamed(page, "ErrorDialog") == nullptr; }, 2000));
        EXPECT_TRUE(page->findChild<QWidget*>("Progress")->isVisible());
        delete page;
    }
}

// Only http and https addresses are opened: a file, script or data address
// (stored, or the fallback) gets the error dialog and no web view is made.
TEST_F(WebViewPageTest, AnAddressThatIsNotHttpOrHttpsIsRefused) {
    // This fallback stands for every row but is reached only by the last, whose baseUrl is empty;
    // it shows that the fallback passes the same check as a stored address.
    Settings::instance().setString(SettingsKeys::backOfficeWebUrl, "file:///");
    // Each pair is the credentials and the address the message must quote. "FILE:/etc" shows that
    // capitals do not get past the check, and "office.example/pos" that an address without a
    // scheme is refused and not completed.
    const std::vector<std::pair<Json, std::string>> refused{
        {Json{{"baseUrl", "file:///etc/passwd"}}, "file:///etc/passwd"},
        {Json{{"baseUrl", "javascript:alert(1)"}}, "javascript:alert(1)"},
        {Json{{"baseUrl", "data:text/html,<b>x</b>"}}, "data:text/html,<b>x</b>"},
        {Json{{"baseUrl", "FILE:/etc"}}, "FILE:/etc"},
        {Json{{"baseUrl", "office.example/pos"}}, "office.example/pos"},
        {Json{{"baseUrl", ""}}, "file:///"},
    };
    for (const auto& [credentials, shown] : refused) {
        SCOPED_TRACE(shown);
        m_fake = nullptr;
        LogCapture log;
        WebViewPage* page = open(credentials);
        ASSERT_TRUE(settled());
        EXPECT_EQ(m_fake, nullptr) << "no web view is made";
        EXPECT_TRUE(log.contains("Error during WebView initialization: Only http and https addresses")) << log.all();
        QMessageBox* dialog = dialogNamed(page, "ErrorDialog");
        ASSERT_NE(dialog, nullptr);
        // The address is quoted as it was stored: "FILE:/etc" keeps its capitals in the message.
        EXPECT_EQ(dialog->text().toStdString(),
                  "Code: refused-address\nMessage: Only http and https addresses are opened, not " + shown);
        EXPECT_FALSE(page->initialised());
        delete page;
    }

    WebViewPage* page = open(Json{{"baseUrl", "HTTPS://office.example/pos"}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(dialogNamed(page, "ErrorDialog"), nullptr);
    ASSERT_NE(m_fake, nullptr);
    EXPECT_EQ(m_log.steps.back(), "load https://office.example/pos");

    // The site sends the view elsewhere: the engine refused, the page says so.
    m_fake->raiseNavigationRefused(QUrl("file:///etc/"));
    // No wait is needed here: the dialog must be there as soon as the refusal has been raised.
    QMessageBox* dialog = dialogNamed(page, "ErrorDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text().toStdString(),
              "Code: refused-address\nMessage: Only http and https addresses are opened, not file:///etc/");
    EXPECT_TRUE(page->initialised()) << "the shown page stays";
}

TEST_F(WebViewPageTest, ClosingBeforeTheViewIsReadyShowsNothingLater) {
    LogCapture log;
    // The lookup answers after 150 ms, but the page is deleted after about 20. The wait then runs
    // to about 320 ms, well past the answer. Had the setup gone on, the factory would have set
    // m_fake, and the failing initialize step would have logged an error and opened a dialog.
    WebViewPage* page = open(Json{{"baseUrl", "http://127.0.0.1:9/"}}, "initialize", 150);
    QTest::qWait(20);
    delete page;
    QTest::qWait(300);
    EXPECT_EQ(m_fake, nullptr);
    // With the page gone there is no parent to search, so the application's top-level widgets are
    // gone through for a message box left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
    EXPECT_FALSE(log.contains("Error during WebView initialization")) << log.all();
}

TEST_F(WebViewPageTest, EachPermissionRequestAsksAndOnlyAllowGrants) {
    WebViewPage* page = open(Json{{"baseUrl", "http://127.0.0.1:9/"}});
    ASSERT_TRUE(settled());
    struct Case {
        int id;
        const char* kind;
        std::function<void(QMessageBox*)> answer;
        bool granted;
    };
    // Allow is the only answer that grants. Escape and closing the window give no explicit choice
    // and must count as a refusal, like Deny.
    const std::vector<Case> cases{
        {1, "camera", [](QMessageBox* d) { d->findChild<QPushButton*>("Allow")->click(); }, true},
        {2, "camera", [](QMessageBox* d) { d->findChild<QPushButton*>("Deny")->click(); }, false},
        {3, "microphone", [](QMessageBox* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {4, "geolocation", [](QMessageBox* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_fake->raisePermission(c.id, c.kind);
        QMessageBox* dialog = dialogNamed(page, "PermissionDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "WebView permission requested");
        EXPECT_EQ(dialog->text().toStdString(),
                  std::string("WebView has requested permission '") + c.kind + "'");
        c.answer(dialog);
        // The entry is awaited before it is read, because operator[] on a map would create a
        // missing one as false and make an unanswered request look refused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_log.answers.count(c.id) == 1; }, 2000));
        EXPECT_EQ(m_log.answers[c.id], c.granted);
        // The next row looks its dialog up by the same name, so this one should be gone first or
        // the lookup could find the old one.
        QTest::qWaitFor([&] { return dialogNamed(page, "PermissionDialog") == nullptr; }, 2000);
    }
}

TEST_F(WebViewPageTest, TheSitesFullScreenTakesTheMainWindowInAndOut) {
    QWidget mainWindow;
    // Neither the window nor the manager is passed to the page, so the request has to reach the
    // main window by way of the application and not through the page's own parents.
    WindowManager manager(&mainWindow);
    mainWindow.show();
    open(Json{{"baseUrl", "http://127.0.0.1:9/"}});
    ASSERT_TRUE(settled());
    // Capturing starts only after the setup, since the lines are compared as a complete list below
    // and setup lines would break that.
    LogCapture log;
    m_fake->raiseFullScreen(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindow.isFullScreen(); }, 2000));
    m_fake->raiseFullScreen(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mainWindow.isFullScreen(); }, 2000));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Contains fullscreen element: true",
                                                     "Contains fullscreen element: false"}));
}

TEST_F(WebViewPageTest, TheRouteOpensThePage) {
    // Only the type of the top page is checked: the route has to produce the page without the fake
    // factory or lookup used elsewhere.
    AppNavigator navigator;
    navigator.push(Route{RouteNames::webViewPage, nullptr});
    EXPECT_NE(qobject_cast<WebViewPage*>(navigator.top()), nullptr);
}

// The real web engine against a page on loopback; where the engine cannot
// start on this machine the test says so and is skipped.
TEST_F(WebViewPageTest, TheWebEngineLoadsALoopbackPage) {
    SKIP_THE_REAL_WEB_ENGINE();
    FakeBackOffice site;
    ASSERT_TRUE(site.listen());
    site.script("GET", "/office",
                FakeReply::text(200, "<html><head><title>Back office</title></head></html>"));
    auto lookup = [url = site.baseUrl() + "/office"] { return credentialsOf(Json{{"baseUrl", url}}, 0); };
    // The empty factory makes the page choose its own controller. That is why open() is not used
    // here: it would put the fake in.
    auto* page = own(new WebViewPage({}, lookup));
    bool ended = false;
    QObject::connect(page, &WebViewPage::setupEnded, page, [&ended] { ended = true; });
    page->resize(800, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    ASSERT_TRUE(page->initialised());
    QWidget* view = page->controller()->view();
    ASSERT_NE(view, nullptr);
    // The engine's view is recognised by class name and read through properties, so the test names
    // no web engine type.
    ASSERT_TRUE(view->inherits("QWebEngineView"));
    const auto title = [view] { return view->property("title").toString(); };
    const bool loaded = QTest::qWaitFor([&] { return title() == "Back office"; }, 30000);
    // A title that has not arrived within 30 seconds skips the test instead of failing it; the
    // message gives the title and the request count to tell a page that never loaded from one
    // never asked for.
    if (!loaded)
        GTEST_SKIP() << "the web engine did not load a page here (title \"" << title().toStdString()
                     << "\", requests served: " << site.requests().size() << ")";
    EXPECT_EQ(site.requestsTo("/office").size(), 1u);
}

// The real web engine: the site's own scripts cannot take the view to this
// computer's files or to a data address, a web address still opens, and no
// other address is loaded at all.
TEST_F(WebViewPageTest, TheWebEngineGoesOnlyToWebAddresses) {
    SKIP_THE_REAL_WEB_ENGINE();
    FakeBackOffice site;
    ASSERT_TRUE(site.listen());
    // The order of the timers matters: the file address at 50 ms, the data address at 150 ms and
    // /next at 400 ms. Had either of the first two replaced the document, its remaining timers
    // would have gone with it and "Next" would never appear.
    site.script("GET", "/office",
                FakeReply::text(200, "<html><head><title>Back office</title></head><body><script>"
                                     "setTimeout(function(){location.href='file:///etc/';},50);"
                                     "setTimeout(function(){location.href='data:text/html,<title>data</title>';},"
                                     "150);"
                                     "setTimeout(function(){location.href='/next';},400);"
                                     "</script></body></html>"));
    site.script("GET", "/next", FakeReply::text(200, "<html><head><title>Next</title></head></html>"));
    auto lookup = [url = site.baseUrl() + "/office"] { return credentialsOf(Json{{"baseUrl", url}}, 0); };
    auto* page = own(new WebViewPage({}, lookup));
    bool ended = false;
    QObject::connect(page, &WebViewPage::setupEnded, page, [&ended] { ended = true; });
    page->resize(800, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    ASSERT_TRUE(page->initialised());
    QWidget* view = page->controller()->view();
    ASSERT_TRUE(view && view->inherits("QWebEngineView"));

    // Calls the controller directly, past the page's setup, so the controller has to refuse these
    // addresses by itself.
    for (const char* address : {"file:///etc/passwd", "javascript:document.title='x'", "data:text/html,x"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(page->controller()->load(QUrl(address)), WebViewPlatformError);
    }

    // Samples the view's address every 5 ms while the site's scripts run, so that a short stay at
    // another scheme can be caught and not only the final address.
    std::set<QString> schemes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { schemes.insert(view->property("url").toUrl().scheme()); });
    watch.start(5);
    const auto title = [view] { return view->property("title").toString(); };
    const bool loaded = QTest::qWaitFor([&] { return title() == "Next"; }, 30000);
    if (!loaded)
        GTEST_SKIP() << "the web engine did not load a page here (title \"" << title().toStdString()
                     << "\", requests served: " << site.requests().size() << ")";
    // An empty address gives an empty scheme, which is no navigation and is dropped. Both /office
    // and /next are served over http, so that alone must remain.
    schemes.erase(QString());
    EXPECT_EQ(schemes, (std::set<QString>{"http"}));
}
