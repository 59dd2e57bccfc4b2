/*
 * Exercises the customer-facing second window: a slideshow of stored pictures beside an invoice
 * filled by "payData" calls. Pictures go into the settings as Base64 text before a screen is
 * opened, and the fake clock then turns the pages. Invoice data takes the route of a real call,
 * through MultiWindow to whichever screen is registered for the window id, so the id given to the
 * screen and to the call must match. The last test builds the window from start arguments to cover
 * the same path from the program's entry.
 */
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "screens/app_navigator.h"
#include "screens/app_start.h"
#include "screens/multi_window.h"
#include "screens/my_app.h"
#include "screens/sub_window/sub_window_left_screen.h"
#include "screens/sub_window/sub_window_right.h"
#include "screens/sub_window_app.h"
#include "screens/sub_window_screen.h"
#include "shell_fixture.h"
#include "state/sub_window/sub_window_left_screen_state.h"
#include "state/sub_window/sub_window_right_state.h"

#include <QBuffer>
#include <QLabel>
#include <QTableWidget>

namespace {

// The buffer writes straight into the byte array, so the picture is encoded without a file. The
// 2:1 default shape matters to the cropping check below.
std::string pngBase64(QColor colour, QSize size = QSize(40, 20)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// A missing label and a hidden one both give an empty string, so one comparison with "" covers
// either case.
QString labelText(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label && label->isVisibleTo(root) ? label->text() : QString();
}

} // namespace

class SubWindowScreenTest : public ShellTest {
protected:
    SubWindowScreen* openScreen(int windowId = 7) {
        auto* screen = own(new SubWindowScreen(windowId));
        screen->resize(1200, 700);
        screen->show();
        return screen;
    }
    void payData(const std::string& argument, int windowId = 7) {
        runTask(MultiWindow::invokeMethod(windowId, "payData", argument));
    }
    std::vector<std::vector<QString>> tableRows(SubWindowScreen* screen) {
        auto* table = screen->findChild<QTableWidget*>("InvoiceTable");
        std::vector<std::vector<QString>> rows;
        // Reads name, quantity and amount. Each cell is used without a null check, so the table
        // has to fill all three in every row.
        for (int r = 0; r < table->rowCount(); ++r)
            rows.push_back({table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text()});
        return rows;
    }
};

TEST_F(SubWindowScreenTest, WithoutImagesTheSlideshowSaysSoAndNeverTicks) {
    // First no stored key at all, then a stored empty list. The order matters, because once the
    // list is stored the first case can no longer be produced.
    for (const std::optional<std::vector<std::string>> saved :
         {std::optional<std::vector<std::string>>(),
          std::optional<std::vector<std::string>>(std::vector<std::string>{})}) {
        if (saved)
            Settings::instance().setStringList(SettingsKeys::imageBase64List, *saved);
        SubWindowScreen* screen = openScreen();
        EXPECT_EQ(labelText(screen, "NoImages"), "No images available");
        EXPECT_FALSE(screen->slideshow()->state().sliding());
        // Four times the usual interval of 30000 ms, so a running slideshow would have moved.
        m_timers->advance(120000);
        EXPECT_EQ(screen->slideshow()->state().currentPage(), 0);
        delete screen;
    }
}

TEST_F(SubWindowScreenTest, ThreeImagesPageRoundOnTheInterval) {
    Timers::durations().slideMs = 500;
    // The durations are shared beyond this test. The destructor puts the value back even when a
    // failed ASSERT leaves early.
    struct Restore {
        ~Restore() { Timers::durations().slideMs = 30000; }
    } restore;
    Settings::instance().setStringList(SettingsKeys::imageBase64List,
                                       {pngBase64(Qt::red), pngBase64(Qt::green), pngBase64(Qt::blue)});
    SubWindowScreen* screen = openScreen();
    SubWindowRight* slideshow = screen->slideshow();
    ASSERT_EQ(slideshow->state().pages().size(), 3u);
    EXPECT_TRUE(slideshow->state().sliding());
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        // 499 ms must change nothing and the one that follows must turn the page, which pins the
        // interval to 500 ms. Five rounds over three pages give 1, 2, 0, 1, 2.
        m_timers->advance(499);
        EXPECT_EQ(slideshow->shownPage(), seen.empty() ? 0 : seen.back()) << "not before the interval";
        m_timers->advance(1);
        seen.push_back(slideshow->shownPage());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(slideshow->state().currentPage(), 2);

    // A picture covers its page: the middle of page 0 is red.
    QWidget* first = screen->findChild<QWidget*>("Page0");
    ASSERT_NE(first, nullptr);
    // grab() draws the widget into a picture even though the slideshow is at page 2 by now.
    const QImage drawn = first->grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(Qt::red));
    // A 40 by 20 picture fitted whole into a page taller than half its width would leave a band at
    // the top. Red in row 1 shows that it fills the height instead.
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, 1)), QColor(Qt::red))
        << "no band: the picture is cropped";
}

TEST_F(SubWindowScreenTest, ABadImageShowsItsPageAndTheOthersGoOn) {
    LogCapture log;
    // One good picture and two kinds of failure: text with characters outside the Base64 alphabet,
    // and proper Base64 that is no picture. Each has its own log message, and pages are counted
    // from 0.
    Settings::instance().setStringList(SettingsKeys::imageBase64List,
                                       {pngBase64(Qt::red), "iVBOR w0K!!", "aGVsbG8gd29ybGQ="});
    SubWindowScreen* screen = openScreen();
    EXPECT_FALSE(screen->slideshow()->state().pages()[0].image.isNull());
    EXPECT_EQ(labelText(screen, "Page1"), "Failed to load image");
    EXPECT_EQ(labelText(screen, "Page2"), "Failed to load image") << "Base64 of something that is no picture";
    EXPECT_TRUE(log.contains("Failed to load image at page 1: the text is not Base64")) << log.all();
    EXPECT_TRUE(log.contains("Failed to load image at page 2: the data is not a picture")) << log.all();
    // The interval still runs over the failed pages, so one bad entry does not stop the show.
    m_timers->advance(Timers::durations().slideMs);
    EXPECT_EQ(screen->slideshow()->shownPage(), 1);
    m_timers->advance(Timers::durations().slideMs);
    EXPECT_EQ(screen->slideshow()->shownPage(), 2);
}

TEST_F(SubWindowScreenTest, PayDataFillsTheInvoice) {
    struct Case {
        const char* name;
        std::string argument;
        std::vector<std::vector<QString>> rows; // empty with noData
        QString subTotal;
        bool noData = false;
    };
    // Numbers get two decimals, so 12.5 becomes 12.50 and 0.125 becomes 0.13, while strings such
    // as "12" or "free" are shown as they come. A missing name reads "N/A", a missing quantity or
    // amount "null", and a missing sub total 0.00.
    const std::vector<Case> cases{
        {"empty object", "{}", {}, "", true},
        {"amount only", R"({"initialAmount":12.5})", {}, "Sub Total: ﷼ 12.50"},
        {"lines",
         R"({"productDetails":[{"productName":"Tea","quantity":2,"amount":3},{"quantity":1.5,"amount":0.125},)"
         R"({"productName":"Cake","quantity":"1 pc","amount":"free"}],"initialAmount":"12"})",
         {{"Tea", "2", "﷼ 3.00"}, {"N/A", "1.5", "﷼ 0.13"}, {"Cake", "1 pc", "﷼ free"}},
         "Sub Total: ﷼ 12"},
        {"no sub total",
         R"({"productDetails":[{"productName":"Tea"}]})",
         {{"Tea", "null", "﷼ null"}},
         "Sub Total: ﷼ 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubWindowScreen* screen = openScreen();
        // Each case starts with an empty invoice, so what is read later comes from its own call.
        EXPECT_EQ(labelText(screen, "NoInvoiceData"), "No invoice data available.");
        payData(c.argument);
        if (c.noData) {
            EXPECT_EQ(labelText(screen, "NoInvoiceData"), "No invoice data available.");
        } else {
            EXPECT_EQ(labelText(screen, "NoInvoiceData"), "");
            // An amount without products counts as data: the notice goes, the table stays empty
            // and the sub total is shown.
            EXPECT_EQ(tableRows(screen), c.rows);
            EXPECT_EQ(labelText(screen, "SubTotal"), c.subTotal);
        }
        delete screen;
    }
}

TEST_F(SubWindowScreenTest, OtherCallsLeaveTheInvoiceAsItWas) {
    SubWindowScreen* screen = openScreen();
    payData(R"({"productDetails":[{"productName":"Tea","quantity":1,"amount":2}],"initialAmount":2})");
    // An array and a bare number are valid JSON but no object, the second text is no JSON, and the
    // last is an array nested 600 deep. Each has to be refused before anything on screen changes.
    for (const std::string bad : {std::string("[1,2]"), std::string("not json"), std::string("5"),
                                  std::string(600, '[') + std::string(600, ']')}) {
        EXPECT_THROW(payData(bad), std::runtime_error) << bad.substr(0, 10);
    }
    // An unknown method is ignored without an error, unlike bad data for a known one.
    runTask(MultiWindow::invokeMethod(7, "clearData", "{}"));
    EXPECT_EQ(tableRows(screen), (std::vector<std::vector<QString>>{{"Tea", "1", "﷼ 2.00"}}));
    EXPECT_THROW(runTask(MultiWindow::invokeMethod(8, "payData", "{}")), std::runtime_error)
        << "another window takes no calls";

    // A newer pane of the window takes the calls; the older one's going
    // does not take them away.
    SubWindowScreen* newer = openScreen();
    delete screen;
    payData(R"({"initialAmount":1})");
    EXPECT_EQ(labelText(newer, "SubTotal"), "Sub Total: ﷼ 1.00");
    delete newer;
    // With the last pane gone nothing is registered for window 7, so the call fails instead of
    // vanishing silently.
    EXPECT_THROW(payData("{}"), std::runtime_error);
}

TEST_F(SubWindowScreenTest, TheMultiWindowStartShowsBothPanesAndTakesPayData) {
    // The second argument is the window's id, which is why the payData call below passes 3 instead
    // of relying on the default 7.
    QWidget* window = own(runTask(AppStart::start({"multi_window", "3", ""})));
    auto* app = qobject_cast<SubWindowApp*>(window);
    ASSERT_NE(app, nullptr);
    window->show();
    auto* screen = qobject_cast<SubWindowScreen*>(app->root()->navigator()->top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelText(screen, "NoImages"), "No images available");
    EXPECT_LT(screen->slideshow()->geometry().x(), screen->invoice()->geometry().x())
        << "slideshow on the left";
    EXPECT_EQ(screen->slideshow()->width(), screen->invoice()->width());
    payData(R"({"initialAmount":4})", 3);
    EXPECT_EQ(labelText(screen, "SubTotal"), "Sub Total: ﷼ 4.00");
}
