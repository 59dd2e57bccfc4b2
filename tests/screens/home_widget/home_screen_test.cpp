#include "screens/home_widget/home_screen.h"

#include "controller/auth_requirements_controller.h"
#include "controller/business_location_controller.h"
#include "controller/unit_controller.h"
#include "fake_back_office.h"
#include "fake_sales_reads.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_checkout.h"
#include "recording_shell_events.h"
#include "sale/checkout_map.h"
#include "sale_fixture.h"
#include "sales_screen_fixture.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/add_product_modal_widget.h"
#include "screens/home_widget/amount_input_widget.h"
#include "screens/home_widget/cart_line_widget.h"
#include "screens/home_widget/contact_info_modal.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/home_widget/line_edit_dialog.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/print_question_dialog.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "screens/home_widget/product_widget.h"
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/home_widget/variation_popup.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/widgets/button_text.h"
#include "shell_fixture.h"
#include "stamped_keys.h"
#include "state/home_widget/amount_input_widget_state.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/key_pace.h"
#include "state/home_widget/product_list_widget_state.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"
#include "state/product/add_product_widget_state.h"
#include "window_sizes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace {

class HomeScreenTest : public SalesScreenTest {
protected:
    template <typename W> W* child(QWidget* parent, const char* name) { return parent->findChild<W*>(name); }
};

Json threeLineSale() {
    return Json{{"id", "42"},
                {"products", Json::array({Json{{"variationId", 11},
                                               {"price", 5.5},
                                               {"quantity", 1.0},
                                               {"description", "no sugar"},
                                               {"discount", 0.5},
                                               {"discount_type", "fixed"}},
                                          Json{{"variationId", 21}, {"price", 20.0}, {"quantity", 1.0}},
                                          Json{{"variationId", 31}, {"price", 30.0}, {"quantity", 2.0}}})},
                {"types_of_service_id", "3"},
                {"contact_id", 2},
                {"res_table_id", 4},
                {"res_waiter_id", 6},
                {"discount_amount", 10.0},
                {"discount_type", "percentage"},
                {"charge", 1.5},
                {"payments", Json::array()}};
}

// Paint events a widget receives: all of them, and those that cover all of
// what shows of it (its background painted over).
class PaintsReceived : public QObject {
public:
    explicit PaintsReceived(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int paints = 0;
    int wholePaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            wholePaints += (m_widget->visibleRegion() - static_cast<QPaintEvent*>(event)->region()).isEmpty();
        }
        return false;
    }

private:
    QWidget* m_widget;
};

// A grid long enough to scroll lands while the screen shows its ring: the
// pane's pages repaint themselves, the grid's background once, and the
// prices then repaint their cards alone. The screen beneath the pane is
// painted again for neither.
TEST_F(HomeScreenTest, ALongGridAndItsPricesRepaintThePaneAloneNotTheScreen) {
    for (long long id = 100; id < 120; ++id) {
        ProductModel product = m_reads->products.front();
        product.id = id;
        product.name = "Card " + std::to_string(id);
        m_reads->products.push_back(product);
        VariationModel variation = m_reads->variations.front();
        variation.productId = id;
        variation.variationId = id * 10;
        m_reads->variations.push_back(variation);
    }
    m_reads->holding = true;
    // The search box's blinking cursor repaints the screen beneath it on its
    // own clock: on a busy machine a blink falls within the landing.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    auto* screen = own(new HomeScreen(std::nullopt, m_reads));
    screen->resize(1200, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    const auto landed = [this](const std::string& read) {
        for (const size_t i : m_reads->waiting())
            if (m_reads->heldCall(i).rfind(read, 0) == 0)
                m_reads->release(i);
        FakeSalesReads::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    landed("getTaxonomies");
    auto* scroll = screen->productPane()->findChild<QWidget*>("ProductWidget")->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* grid = scroll->widget();
    ASSERT_EQ(grid->findChildren<QPushButton*>().size(), 0);

    const PaintsReceived screenPaints(screen);
    const PaintsReceived gridPaints(grid);
    landed("getProducts");
    ASSERT_GT(grid->findChildren<QPushButton*>().size(), 20);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(gridPaints.wholePaints, 1);
    EXPECT_EQ(screenPaints.paints, 0);

    const PaintsReceived pricePaints(grid);
    landed("getFirstVariations");
    int priced = 0;
    for (const QLabel* price : grid->findChildren<QLabel*>("CardPrice"))
        priced += price->text().trimmed() == "5.50";
    EXPECT_GE(priced, 21);
    EXPECT_GT(pricePaints.paints, 0);
    EXPECT_EQ(pricePaints.wholePaints, 0);
    EXPECT_EQ(screenPaints.paints, 0);
}

TEST_F(HomeScreenTest, SearchBoxHasTheFocusAndShortcutsWorkFromAnyField) {
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    ASSERT_TRUE(search);
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_L, Qt::ControlModifier);
    auto* customer = child<QLineEdit>(screen, "SearchContacts");
    customer->setFocus();
    QTest::keyClick(customer, Qt::Key_S, Qt::ControlModifier);
    // The first is the top bar's own: no business location is chosen here.
    EXPECT_EQ(m_shell.routes(), (std::vector<Route>{{RouteNames::loadBackendDataScreen, nullptr,
                                                     RouteNames::loadBackendRouteName},
                                                    {RouteNames::loadBackendDataScreen, nullptr},
                                                    {RouteNames::settingsScreen, nullptr}}));
    EXPECT_TRUE(search->text().isEmpty()); // the shortcut typed nothing
}

TEST_F(HomeScreenTest, HiddenKeysRemoveTheirParts) {
    struct Case {
        const char* key;
        const char* absent;
    };
    for (const Case& c : {Case{"search", "SearchProducts"}, Case{"categories", "categories"},
                          Case{"categoriesSearchOptional", "HideCategories"}}) {
        AppGlobals::userRoles = {c.key};
        HomeScreen* screen = open();
        EXPECT_FALSE(screen->findChild<QWidget*>(c.absent)) << c.key;
        for (const char* other : {"SearchProducts", "categories", "HideCategories"}) {
            if (std::string(other) != c.absent) {
                EXPECT_TRUE(screen->findChild<QWidget*>(other)) << c.key << " hid " << other;
            }
        }
        delete screen;
    }
}

TEST_F(HomeScreenTest, TypedCodeAddsALineAndTheSubTotal) {
    HomeScreen* screen = open();
    EXPECT_TRUE(child<QLabel>(screen, "NoProductsSelected")->isVisible());
    // At a scanner's speed: the first digits match nothing, yet offer no
    // new product; the whole code adds once the burst is over.
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "9900123002000");
    settle();
    EXPECT_TRUE(screen->state().cart().empty());
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
    m_timers->advance(KeyPace::burstEndMs);
    settle();
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
    ASSERT_EQ(screen->state().cart().size(), 1u);
    EXPECT_FALSE(child<QLabel>(screen, "NoProductsSelected")->isVisible());
    auto* line = child<CartLineWidget>(screen, "CartLine0");
    ASSERT_TRUE(line);
    EXPECT_EQ(child<QLineEdit>(line, "Quantity")->text(), "2.0");
    EXPECT_EQ(screen->paymentPane()->subTotal(), 11.0);
    EXPECT_EQ(child<QLabel>(screen, "SubTotal")->text(), "﷼ 11.00");
}

// The offer never opens while keys are still coming: only once none came
// for a second, with the whole text.
TEST_F(HomeScreenTest, AddProductDialogOffersTheRestingTextOnceAndNeverWhenHidden) {
    const auto offered = [](HomeScreen* screen) {
        QStringList skus;
        for (const auto* form : screen->findChildren<AddProductModalWidget*>())
            skus << form->initialSku();
        return skus;
    };
    // A code scanned without Enter: its burst's end looks it up as Enter
    // would, and it is offered whole a second after that.
    HomeScreen* screen = open();
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "4006381333931");
    m_timers->advance(KeyPace::burstEndMs + Timers::durations().enteredCodeOfferMs - 1);
    settle();
    EXPECT_TRUE(offered(screen).isEmpty());
    m_timers->advance(1);
    settle();
    EXPECT_EQ(offered(screen), QStringList{"4006381333931"});
    delete screen;

    // A person's pace: the first keys find nothing ("z" and on), yet nothing
    // is offered until the whole text has rested a second.
    screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    for (const char c : std::string("zqx")) {
        QTest::keyClick(search, c);
        m_timers->advance(250);
        settle();
        EXPECT_TRUE(offered(screen).isEmpty()) << c;
        m_timers->advance(300);
    }
    m_timers->advance(1000 - 550);
    settle();
    EXPECT_EQ(offered(screen), QStringList{"zqx"});
    EXPECT_EQ(search->text(), "zqx");
    delete screen;

    AppGlobals::userRoles = {"addNewProduct"};
    screen = open();
    QTest::keyClicks(screen->productPane()->filter()->searchBox(), "zzz");
    m_timers->advance(2000);
    settle();
    EXPECT_TRUE(offered(screen).isEmpty());
}

// In search-box mode each suggestion names its product and, for a single
// product, its first variation's price as stored; the highlighted one is
// light blue, the rest light grey.
TEST_F(HomeScreenTest, SuggestionsShowTheSingleProductsPrice) {
    Settings::instance().setString(SettingsKeys::productSearchMethod, "searchBox");
    HomeScreen* screen = open();
    QTest::keyClick(screen->productPane()->filter()->searchBox(), Qt::Key_E); // coffee, meal deal
    settle();
    auto* suggestions = screen->productPane()->filter()->suggestions();
    ASSERT_TRUE(suggestions->isVisible());
    ASSERT_EQ(suggestions->count(), 2);
    EXPECT_EQ(suggestions->item(0)->text(), "Coffee\nPrice: ﷼ 5.50");
    EXPECT_EQ(suggestions->item(1)->text(), "Meal Deal"); // a combo: the name alone
    EXPECT_EQ(suggestions->item(0)->background().color(), QColor(33, 150, 243, 26));
    EXPECT_EQ(suggestions->item(1)->background().color(), QColor(0xEE, 0xEE, 0xEE));
    QTest::keyClick(screen->productPane()->filter()->searchBox(), Qt::Key_Down);
    settle();
    EXPECT_EQ(suggestions->item(1)->background().color(), QColor(33, 150, 243, 26));
    EXPECT_EQ(suggestions->item(0)->background().color(), QColor(0xEE, 0xEE, 0xEE));
}

// A scanner types each code within a millisecond and presses Enter; every
// read answers late, out of order, and at times all in one pass of the
// event loop. Each scan adds its item once and leaves the box empty.
TEST_F(HomeScreenTest, ScannedCodesWithEnterEachAddTheirItem) {
    struct Barcode {
        long long productId;
        const char* code;
        long long variationId;
    };
    const std::vector<Barcode> barcodes = {
        {60, "6281000000011", 601}, {61, "6281000000028", 611}, {62, "6281000000035", 621}};
    for (const Barcode& b : barcodes) {
        ProductModel product;
        product.id = b.productId;
        product.name = std::string("Item ") + b.code;
        product.sku = b.code;
        product.unitId = 1;
        m_reads->products.push_back(product);
        VariationModel variation;
        variation.productId = b.productId;
        variation.variationId = b.variationId;
        variation.spIncTax = "2.00";
        m_reads->variations.push_back(variation);
    }
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    m_reads->holding = true;

    std::vector<std::pair<std::string, long long>> scans;
    for (const Barcode& b : barcodes)
        scans.emplace_back(b.code, b.variationId);
    scans.emplace_back("9900123001500", 11); // weighed: 1.5 of the coffee
    std::map<long long, double> expected;
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        const auto& [code, variationId] = scans[static_cast<size_t>(round) % scans.size()];
        QTest::keyClicks(search, QString::fromStdString(code));
        QTest::keyClick(search, Qt::Key_Return);
        expected[variationId] += code.rfind("99", 0) == 0 ? 1.5 : 1.0;
        for (auto waiting = m_reads->waiting(); !waiting.empty(); waiting = m_reads->waiting()) {
            if (random() % 3 == 0)
                m_reads->releaseAll();
            else
                m_reads->release(waiting[random() % waiting.size()]);
        }
        settle();
        ASSERT_TRUE(search->text().isEmpty()) << "round " << round << ": " << search->text().toStdString();
    }
    std::map<long long, double> counted;
    for (const Json& line : screen->state().cart())
        counted[line["variationId"].get<long long>()] += line["quantity"].get<double>();
    EXPECT_EQ(counted, expected);
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
}

// Enter leaves the box's text selected: a code Enter could not add gives way
// to the next scan's keys instead of taking them on, and so does a code
// whose add is still on its way.
TEST_F(HomeScreenTest, TheNextScanReplacesTheCodeLeftInTheBox) {
    AppGlobals::userRoles = {"addNewProduct"}; // no dialog takes the keys
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    QTest::keyClicks(search, "4006381333931");
    QTest::keyClick(search, Qt::Key_Return);
    settle();
    EXPECT_TRUE(screen->state().cart().empty());
    EXPECT_EQ(search->text(), "4006381333931");
    EXPECT_EQ(search->selectedText(), "4006381333931");
    EXPECT_TRUE(search->hasFocus());

    m_reads->holding = true;
    QTest::keyClicks(search, "COF-1");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), "COF-1");
    QTest::keyClicks(search, "MEAL-3"); // before any answer
    EXPECT_EQ(search->text(), "MEAL-3");
    QTest::keyClick(search, Qt::Key_Return);
    settle();
    std::vector<long long> added;
    for (const Json& line : screen->state().cart())
        added.push_back(line["variationId"].get<long long>());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<long long>{11, 31}));
    EXPECT_TRUE(search->text().isEmpty());
}

// A scanner at its pace through the real widgets: keys 3 ms apart, Enter,
// 300 to 500 ms to the next code. An unknown code gives way to the next
// code's keys and is named; the codes after it, each inside other
// products' names too, are added. Ten unknown codes: the box holds one at a
// time, nine are named, and the tenth is offered a second after its Enter;
// once that dialog is closed the next code replaces the tenth. At each
// window size a shop runs.
class HomeScreenScanSizes : public HomeScreenTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        for (long long i = 2; i <= 4; ++i) {
            const std::string code = "000" + std::to_string(i);
            for (const auto& [id, name, sku] : {std::tuple{70 + i, "Item " + code + "0", code},
                                                std::tuple{80 + i, "Box " + code + "0", code + "9"}}) {
                ProductModel product;
                product.id = id;
                product.name = name;
                product.type = "single";
                product.sku = sku;
                product.unitId = 1;
                m_reads->products.push_back(product);
                VariationModel variation;
                variation.productId = id;
                variation.variationId = id * 10;
                variation.spIncTax = "1.00";
                m_reads->variations.push_back(variation);
            }
        }
    }
    // A scanner's keys 3 ms apart into the search box, Enter, and the gap
    // to the next code.
    void scanAtPace(QLineEdit* search, const std::string& code, int gapMs) {
        keysThenEnter(search, code, 3, [&]() { EXPECT_EQ(search->text().toStdString(), code); });
        m_timers->advance(gapMs);
        settle();
    }
    // The keys `keyGapMs` apart into the widget, then Enter as soon; `beforeEnter` looks first.
    void keysThenEnter(QWidget* target, const std::string& keys, int keyGapMs,
                       const std::function<void()>& beforeEnter = {}) {
        for (const char c : keys) {
            StampedKeys::type(target, QChar(c), StampedKeys::stampNow());
            m_timers->advance(keyGapMs);
        }
        if (beforeEnter)
            beforeEnter();
        StampedKeys::press(target, Qt::Key_Return, "\r", StampedKeys::stampNow());
    }
    // Unknown code scanned, and no key for 1.3 s: the offer's dialog, with
    // the keys going to the widget that has the focus in it.
    QDialog* offerOpened(HomeScreen* screen) {
        scanAtPace(screen->productPane()->filter()->searchBox(), "4800001234511", 1300);
        QDialog* dialog = screen->productPane()->grid()->addProductDialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_TRUE(dialog && dialog->isAncestorOf(QApplication::focusWidget()));
        saveShot(dialog, "offer_dialog");
        return dialog;
    }
    bool wentHome() const {
        const auto routes = m_shell.routes();
        return std::any_of(routes.begin(), routes.end(),
                           [](const Route& route) { return route.name == RouteNames::homeScreen; });
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& message : m_shell.messages())
            texts.push_back(message.text);
        return texts;
    }
    std::vector<long long> added(HomeScreen* screen) const {
        std::vector<long long> ids;
        for (const Json& line : screen->state().cart())
            ids.push_back(line["variationId"].get<long long>());
        return ids;
    }
};

TEST_P(HomeScreenScanSizes, ScansAtAScannersPaceAfterUnknownCodes) {
    HomeScreen* screen = open(std::nullopt, GetParam());
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    const auto scanAtPace = [&](const std::string& code, int gapMs) {
        this->scanAtPace(search, code, gapMs);
    };

    scanAtPace("4800001234511", 400);
    EXPECT_EQ(search->selectedText(), "4800001234511");
    scanAtPace("0002", 300);
    scanAtPace("0003", 500);
    scanAtPace("0004", 2000);
    EXPECT_EQ(added(screen), (std::vector<long long>{720, 730, 740}));
    EXPECT_EQ(messages(), std::vector<std::string>{"No product matches 4800001234511."});
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_GE(m_shell.messages()[0].durationMs, 5000);
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());

    m_shell = RecordingShellEvents();
    std::vector<std::string> named;
    for (int i = 0; i < 10; ++i) {
        const std::string code = "48000012345" + std::to_string(11 + i);
        scanAtPace(code, i < 9 ? 300 + 20 * i : 999);
        EXPECT_EQ(messages(), named);
        EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty()) << code;
        named.push_back("No product matches " + code + ".");
    }
    m_timers->advance(1);
    settle();
    auto dialogs = screen->findChildren<AddProductModalWidget*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->initialSku(), "4800001234520");
    named.pop_back();
    EXPECT_EQ(messages(), named);

    auto* dialog = screen->findChild<QDialog*>("AddProductDialog");
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "Close"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->selectedText(), "4800001234520");
    scanAtPace("0002", 400);
    ASSERT_EQ(screen->state().cart().size(), 3u);
    EXPECT_EQ(screen->state().cart()[0]["quantity"], 2.0);
    EXPECT_TRUE(search->text().isEmpty());
}

// A scanner that sends no Enter: each code ends with its burst, which does
// what Enter does, so the next code replaces an unknown one instead of
// joining it and names it, a code is added, and the last unknown code is
// offered a second after its burst ended.
TEST_P(HomeScreenScanSizes, ScansWithoutEnterReplaceAnUnknownCodeAndAddASingleHit) {
    HomeScreen* screen = open(std::nullopt, GetParam());
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    const auto scan = [&](const char* code) {
        for (const char c : std::string(code)) // no time between the keys
            StampedKeys::type(search, QChar(c), StampedKeys::stampNow());
        m_timers->advance(300);
        settle();
    };
    scan("4800001234511");
    EXPECT_EQ(search->text(), "4800001234511");
    EXPECT_EQ(search->selectedText(), "4800001234511");
    scan("COF-1");
    EXPECT_EQ(added(screen), std::vector<long long>{11});
    EXPECT_TRUE(search->text().isEmpty());
    scan("4800001234528");
    scan("4800001234535");
    EXPECT_EQ(search->text(), "4800001234535");
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
    m_timers->advance(KeyPace::burstEndMs + Timers::durations().enteredCodeOfferMs - 300);
    settle();
    const auto forms = screen->findChildren<AddProductModalWidget*>();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->initialSku(), "4800001234535");
    EXPECT_EQ(added(screen), std::vector<long long>{11});
    EXPECT_EQ(messages(), (std::vector<std::string>{"No product matches 4800001234511.",
                                                    "No product matches 4800001234528."}));
}

// A click in a code that Enter ended puts the cursor in it: a scanner's
// next codes still replace it, one line each; a person's keys edit it.
TEST_P(HomeScreenScanSizes, AfterAClickInAnEndedCodeScansReplaceItAndAPersonEditsIt) {
    HomeScreen* screen = open(std::nullopt, GetParam());
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    scanAtPace(search, "4800001234511", 300);
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(20, search->height() / 2));
    EXPECT_TRUE(search->selectedText().isEmpty());
    for (const char* code : {"0002", "0003", "0004"}) {
        keysThenEnter(search, code, 4);
        m_timers->advance(300);
        settle();
    }
    EXPECT_EQ(added(screen), (std::vector<long long>{720, 730, 740}));
    EXPECT_EQ(messages(), std::vector<std::string>{"No product matches 4800001234511."});

    // A typo mended by hand: the last digit of "0005" made a 4.
    scanAtPace(search, "0005", 300);
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(search->width() - 10, search->height() / 2));
    StampedKeys::press(search, Qt::Key_Backspace, {}, StampedKeys::stampNow());
    m_timers->advance(150);
    keysThenEnter(search, "4", 150);
    m_timers->advance(300);
    settle();
    EXPECT_EQ(added(screen), (std::vector<long long>{720, 730, 740}));
    EXPECT_EQ(screen->state().cart()[2]["quantity"], 2.0);
}

// A scanner's code while the "Add Product" offer shows its form as it
// opened: the dialog closes unsaved and the sales screen takes the code as
// its next scan, every key of it, the first included.
TEST_P(HomeScreenScanSizes, AScanClosesTheUneditedOfferAndIsTheNextScan) {
    struct Case {
        const char* code;
        double quantity; // of the coffee's line; 0: no line
        bool offered;    // the code is offered in turn
    };
    for (const Case& c :
         {Case{"COF-1", 1.0, false}, Case{"9900123001500", 1.5, false}, Case{"4800009999999", 0, true}}) {
        m_shell = RecordingShellEvents();
        m_reads->calls.clear();
        HomeScreen* screen = open(std::nullopt, GetParam());
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        QPointer<QDialog> dialog = offerOpened(screen);
        ASSERT_TRUE(dialog);
        QSignalSpy saving(dialog->findChild<AddProductModalWidget*>()->state(),
                          &AddProductWidgetState::savingChanged);
        keysThenEnter(QApplication::focusWidget(), c.code, 4);
        settle();
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << c.code;
        EXPECT_TRUE(search->hasFocus()) << c.code;
        EXPECT_EQ(saving.count(), 0) << c.code;
        EXPECT_FALSE(wentHome()) << c.code;
        if (c.quantity > 0) {
            ASSERT_EQ(screen->state().cart().size(), 1u) << c.code;
            EXPECT_EQ(screen->state().cart()[0]["variationId"], 11) << c.code;
            EXPECT_EQ(screen->state().cart()[0]["quantity"], c.quantity) << c.code;
            EXPECT_TRUE(search->text().isEmpty()) << c.code;
            saveShot(screen, std::string("scan_after_offer_") + c.code);
        } else {
            EXPECT_TRUE(screen->state().cart().empty()) << c.code;
            EXPECT_EQ(search->text(), c.code);
            EXPECT_NE(std::find(m_reads->calls.begin(), m_reads->calls.end(),
                                std::string("findByCode:none,") + c.code),
                      m_reads->calls.end());
        }
        if (c.offered) {
            m_timers->advance(1300);
            settle();
            const auto forms = screen->findChildren<AddProductModalWidget*>();
            ASSERT_EQ(forms.size(), 1) << c.code;
            EXPECT_EQ(forms[0]->initialSku(), c.code);
        }
        EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
        delete screen;
    }
}

// A person's keys in the offer's dialog go into its form, the first one
// too; once the form is edited a scanner's code stays in it as well (the
// new product's barcode scanned into its SKU field), and its Enter closes
// nothing.
TEST_P(HomeScreenScanSizes, APersonsTypingStaysInTheOffersFormAndSoDoesAScanOnceEdited) {
    for (const int keyGapMs : {80, 150}) {
        HomeScreen* screen = open(std::nullopt, GetParam());
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        QPointer<QDialog> dialog = offerOpened(screen);
        ASSERT_TRUE(dialog);
        auto* name = child<QLineEdit>(dialog, "Product Name *");
        QTest::mouseClick(name, Qt::LeftButton);
        for (const char c : std::string("Burger")) {
            StampedKeys::type(nullptr, QChar(c), StampedKeys::stampNow());
            m_timers->advance(keyGapMs);
        }
        m_timers->advance(ScanRun::endMs); // the last key shows once no scanner's can follow
        EXPECT_EQ(name->text(), "Burger") << keyGapMs;

        auto* sku = child<QLineEdit>(dialog, "SKU");
        QTest::mouseClick(sku, Qt::LeftButton);
        QTest::keyClick(sku, Qt::Key_A, Qt::ControlModifier);
        keysThenEnter(QApplication::focusWidget(), "6281000000011", 4);
        m_timers->advance(1300);
        settle();
        ASSERT_TRUE(dialog && dialog->isVisible()) << keyGapMs;
        EXPECT_EQ(sku->text(), "6281000000011");
        EXPECT_EQ(name->text(), "Burger");
        EXPECT_TRUE(screen->state().cart().empty());
        EXPECT_EQ(search->text(), "4800001234511");
        delete screen;
    }
}

// Into the offer as it opened, the name field has the keyboard. A code at
// any scanner's pace up to 60 ms a key, with its Return as soon, is the
// sale's next scan (a wireless scanner is often that slow); a person's
// keys are the new product's name, and their Return closes nothing.
TEST_P(HomeScreenScanSizes, TheUntouchedOfferRingsUpSlowScansAndTakesATypedName) {
    struct Scan {
        const char* code;
        double quantity; // of the line it adds
    };
    for (const int keyGapMs : {3, 25, 35, 50}) {
        for (const Scan& c : {Scan{"COF-1", 1.0}, Scan{"9900123001500", 1.5}}) {
            const std::string name = std::string(c.code) + " at " + std::to_string(keyGapMs) + " ms";
            HomeScreen* screen = open(std::nullopt, GetParam());
            QLineEdit* search = screen->productPane()->filter()->searchBox();
            QPointer<QDialog> dialog = offerOpened(screen);
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(child<QLineEdit>(dialog, "Product Name *")->hasFocus()) << name;
            for (const char key : std::string(c.code)) {
                StampedKeys::type(nullptr, QChar(key), StampedKeys::stampNow());
                m_timers->advance(keyGapMs);
            }
            StampedKeys::press(nullptr, Qt::Key_Return, "\r", StampedKeys::stampNow());
            settle();
            EXPECT_TRUE(!dialog || !dialog->isVisible()) << name;
            ASSERT_EQ(screen->state().cart().size(), 1u) << name;
            EXPECT_EQ(screen->state().cart()[0]["variationId"], 11) << name;
            EXPECT_EQ(screen->state().cart()[0]["quantity"], c.quantity) << name;
            EXPECT_TRUE(search->text().isEmpty()) << name;
            EXPECT_TRUE(search->hasFocus()) << name;
            delete screen;
        }
    }
    for (const int keyGapMs : {80, 150, 250}) {
        HomeScreen* screen = open(std::nullopt, GetParam());
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        QPointer<QDialog> dialog = offerOpened(screen);
        ASSERT_TRUE(dialog);
        auto* nameField = child<QLineEdit>(dialog, "Product Name *");
        for (const char key : std::string("Milk 1L")) {
            StampedKeys::type(nullptr, QChar(key), StampedKeys::stampNow());
            m_timers->advance(keyGapMs);
        }
        StampedKeys::press(nullptr, Qt::Key_Return, "\r", StampedKeys::stampNow());
        m_timers->advance(1300);
        settle();
        ASSERT_TRUE(dialog && dialog->isVisible()) << keyGapMs;
        EXPECT_EQ(nameField->text(), "Milk 1L") << keyGapMs;
        EXPECT_TRUE(nameField->hasFocus()) << keyGapMs;
        EXPECT_TRUE(screen->state().cart().empty()) << keyGapMs;
        EXPECT_EQ(search->text(), "4800001234511") << keyGapMs;
        EXPECT_EQ(child<QLineEdit>(dialog, "SKU")->text(), "4800001234511") << keyGapMs;
        delete screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HomeScreenScanSizes, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

// Two tins: "5501" is a single hit only when whole, "5503" no SKU but the
// second tin's sub-SKU, and "Tin" names both.
class HomeScreenTinsTest : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        for (const auto& [id, subSku] : {std::pair{90LL, "S901"}, std::pair{91LL, "5503"}}) {
            ProductModel product;
            product.id = id;
            product.name = "Tin " + std::to_string(5411 + id);
            product.type = "single";
            product.sku = std::to_string(5411 + id);
            product.unitId = 1;
            m_reads->products.push_back(product);
            VariationModel variation;
            variation.productId = id;
            variation.variationId = id * 10 + 1;
            variation.spIncTax = "3.00";
            variation.subSku = subSku;
            m_reads->variations.push_back(variation);
        }
    }
};

class HomeScreenLateEnter : public HomeScreenTinsTest,
                            public ::testing::WithParamInterface<std::tuple<QSize, int>> {};

// Enter 300 ms after the last key. A scanner's burst has acted by then as
// Enter would (a single hit added, a sub-SKU its variation), and Enter on the
// box it left blank chooses nothing. A person's text waits for Enter, which
// looks it up exactly first (the sub-SKU adds its variation). At each window
// size.
TEST_P(HomeScreenLateEnter, AddsOnlyWhatTheKeysFound) {
    const auto [size, keyGapMs] = GetParam();
    const bool scanner = keyGapMs <= ScanBurst::maxGapMs;
    struct Case {
        std::string keys;
        std::vector<long long> scanned;
        std::vector<long long> typed;
    };
    for (const Case& c : {Case{"5501", {901}, {901}}, Case{"5503", {911}, {911}}, Case{"", {}, {}},
                          Case{"Tin", {901}, {901}}}) {
        HomeScreen* screen = open(std::nullopt, size);
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i > 0)
                m_timers->advance(keyGapMs);
            StampedKeys::type(search, QChar(c.keys[i]), StampedKeys::stampNow());
        }
        m_timers->advance(300);
        StampedKeys::press(search, Qt::Key_Return, "\r", StampedKeys::stampNow());
        m_timers->advance(1500); // past any offer of a new product
        settle();
        std::vector<long long> lines;
        for (const Json& line : screen->state().cart()) {
            lines.push_back(line["variationId"].get<long long>());
            EXPECT_EQ(line["quantity"], 1.0) << c.keys;
        }
        EXPECT_EQ(lines, scanner ? c.scanned : c.typed) << "\"" << c.keys << "\"";
        EXPECT_TRUE(search->text().isEmpty()) << c.keys;
        EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty()) << c.keys;
        delete screen;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsAndPaces, HomeScreenLateEnter,
                         ::testing::Combine(::testing::ValuesIn(shopWindowSizes()),
                                            ::testing::Values(4, 80, 150)),
                         [](const ::testing::TestParamInfo<std::tuple<QSize, int>>& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// A shop where codes hide in other codes: barcodes and a name hold other
// products' sub-SKUs and the first digits of a scale label, and the first
// keys of every code below find one product of their own ("7700" the
// yoghurt, "99" the tuna, "6281" the dates, "48" the item, "ol" the oil).
class HomeScreenCodesInCodes : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        const auto add = [this](long long id, const std::string& name, const std::string& type,
                                const std::string& sku,
                                std::vector<std::pair<std::string, std::string>> variations) {
            ProductModel product;
            product.id = id;
            product.name = name;
            product.type = type;
            product.sku = sku;
            product.unitId = 1;
            m_reads->products.push_back(product);
            long long variationId = id * 10;
            for (const auto& [subSku, price] : variations) {
                VariationModel variation;
                variation.productId = id;
                variation.variationId = ++variationId;
                variation.subSku = subSku;
                variation.spIncTax = price;
                m_reads->variations.push_back(variation);
            }
        };
        add(500, "Burger", "variable", "BRG-5", {{"000111", "10.00"}, {"000112", "14.00"}}); // 5001, 5002
        add(510, "Item 000112", "single", "4800000001120", {{"", "3.00"}});                  // 5101
        add(530, "Labneh", "single", "LBN-53", {{"77002", "8.00"}});                         // 5301
        add(531, "Yoghurt", "single", "6287700901", {{"", "4.00"}});
        add(532, "Milk", "single", "6297701009", {{"", "6.00"}});
        add(540, "Lamb", "single", "LMB-54", {{"77001", "40.00"}}); // 5401, weighed
        add(541, "Tuna Tin", "single", "99770123", {{"", "7.00"}});
        add(550, "Dates", "single", "6281000000011", {{"", "12.00"}}); // 5501
        add(560, "Olive Oil", "single", "OLV-56", {{"", "18.00"}});    // 5601
        // Short codes that other products' names and SKUs hold.
        add(610, "Sugar", "single", "0002", {{"", "2.00"}}); // 6101
        add(611, "Salt", "single", "0028", {{"", "1.00"}});  // 6111
        add(612, "Rice", "single", "0003", {{"", "9.00"}});  // 6121
        add(613, "Crate 00028 00030", "single", "00029", {{"", "50.00"}});
    }
    // The lines of the sale: variation and quantity, in order.
    std::vector<std::pair<long long, double>> lines(HomeScreen* screen) const {
        std::vector<std::pair<long long, double>> found;
        for (const Json& line : screen->state().cart())
            found.emplace_back(line["variationId"].get<long long>(), line["quantity"].get<double>());
        return found;
    }
    std::string messages() const { return m_shell.allMessages(); }
};

class HomeScreenKeyedByHand : public HomeScreenCodesInCodes,
                              public ::testing::WithParamInterface<std::tuple<QSize, int>> {};

// Keyed by hand, Enter 0.1 to 1 s after the last key: nothing joins the
// sale and the box keeps every key while they come; Enter adds what the
// whole text names (a sub-SKU its variation, a scale label its weighed
// line, a SKU its product, a name with one hit that product), once. An
// unknown code adds nothing and is offered whole, once, when the keys
// have rested.
TEST_P(HomeScreenKeyedByHand, EnterAddsWhatTheWholeTextNamesOnce) {
    const auto [size, keyGapMs] = GetParam();
    struct Case {
        const char* keys;
        long long variationId; // 0: nothing
        double quantity;
    };
    const Case cases[] = {
        {"000112", 5002, 1.0},        // Burger Large's sub-SKU, inside "Item 000112"
        {"77002", 5301, 1.0},         // a sub-SKU no name or SKU holds: the labneh shown alone
        {"9977001000500", 5401, 0.5}, // half a kilo of lamb
        {"6281000000011", 5501, 1.0}, // the dates' SKU
        {"Olive", 5601, 1.0},         // a name with one hit
        {"4800009999999", 0, 0},      // unknown
    };
    for (const int enterAfterMs : {100, 300, 1000}) {
        for (const Case& c : cases) {
            const std::string keys = c.keys;
            const std::string at = keys + " at " + std::to_string(keyGapMs) + " ms, Enter after " +
                                   std::to_string(enterAfterMs) + " ms";
            m_shell = RecordingShellEvents();
            HomeScreen* screen = open(std::nullopt, size);
            QLineEdit* search = screen->productPane()->filter()->searchBox();
            QSignalSpy offered(&screen->productPane()->state(), &ProductListWidgetState::addProductRequested);
            for (size_t i = 0; i < keys.size(); ++i) {
                StampedKeys::type(search, QChar(keys[i]), StampedKeys::stampNow());
                m_timers->advance(i + 1 < keys.size() ? keyGapMs : enterAfterMs);
                settle();
                ASSERT_TRUE(screen->state().cart().empty()) << at << ", key " << i;
                ASSERT_EQ(search->text().toStdString(), keys.substr(0, i + 1)) << at;
            }
            StampedKeys::press(search, Qt::Key_Return, "\r", StampedKeys::stampNow());
            m_timers->advance(1500);
            settle();
            const Json cart = screen->state().cart();
            if (c.variationId == 0) {
                EXPECT_TRUE(cart.empty()) << at << ": " << cart.dump();
                ASSERT_EQ(offered.size(), 1) << at;
                EXPECT_EQ(offered.at(0).at(0).toString().toStdString(), keys) << at;
            } else {
                ASSERT_EQ(cart.size(), 1u) << at << ": " << cart.dump();
                EXPECT_EQ(cart[0]["variationId"], c.variationId) << at;
                EXPECT_EQ(cart[0]["quantity"], c.quantity) << at;
                EXPECT_TRUE(search->text().isEmpty()) << at;
                EXPECT_EQ(offered.size(), 0) << at;
            }
            EXPECT_TRUE(m_shell.messages().empty()) << at << ": " << m_shell.allMessages();
            delete screen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsAndPaces, HomeScreenKeyedByHand,
                         ::testing::Combine(::testing::ValuesIn(shopWindowSizes()),
                                            ::testing::Values(80, 150, 250)),
                         [](const ::testing::TestParamInfo<std::tuple<QSize, int>>& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// Codes as a scanner types them into the box: each key `paceMs` after the
// one before, Return as soon when the scanner sends one, the next code
// `apartMs` later. Gives when each code's last key (or its Return) is made.
std::vector<int> scanCodes(KeyScript& script, int atMs, const std::vector<std::string>& codes, int paceMs,
                           bool withReturn, int apartMs = 300) {
    std::vector<int> ends;
    for (const std::string& code : codes) {
        int end = script.type(atMs, code, paceMs);
        if (withReturn)
            script.enter(end += paceMs);
        ends.push_back(end);
        atMs = end + apartMs;
    }
    return ends;
}

enum class BusyAt { afterFirstKey, insideCode, beforeReturn };

// The scanner's pace, whether it sends Return, when the till is busy and for how long.
using BusyScan = std::tuple<int, bool, BusyAt, int>;

class HomeScreenBusyScan : public HomeScreenCodesInCodes, public ::testing::WithParamInterface<BusyScan> {};

std::string busyScanName(const BusyScan& scan) {
    const auto [paceMs, withReturn, busyAt, busyMs] = scan;
    const char* at[] = {"AfterFirstKey", "InsideCode", "BeforeReturn"};
    return std::to_string(paceMs) + "ms_" + (withReturn ? "Return_" : "NoReturn_") +
           at[static_cast<int>(busyAt)] + "_" + std::to_string(busyMs) + "ms";
}

// The till is busy for a moment while a code comes in (after its first key,
// inside it, or before its Return): the keys are judged by when they were
// made, so every code rings up once, whatever the scanner's pace, with or
// without Return, and codes 0.3 s apart stay apart.
TEST_P(HomeScreenBusyScan, EveryCodeRingsUpOnce) {
    const auto [paceMs, withReturn, busyAt, busyMs] = GetParam();
    HomeScreen* screen = open();
    // The middle code is one that a burst's end taken too early gets wrong
    // (its first keys, or the single hit of "Item 000112").
    const std::vector<std::string> codes = {"9977001000500", "000112", "77002"};
    KeyScript script;
    const std::vector<int> ends = scanCodes(script, 0, codes, paceMs, withReturn);
    // The middle code's keys: its first 0.3 s after the first code.
    const int first = ends[0] + 300;
    const int last = first + paceMs * static_cast<int>(codes[1].size() - 1);
    script.busy(busyAt == BusyAt::afterFirstKey ? first + 1
                : busyAt == BusyAt::insideCode  ? first + paceMs * 3 + 1
                                                : last + 1,
                busyMs);
    script.play(*m_timers, ends.back() + 1500);
    settle();
    EXPECT_EQ(lines(screen),
              (std::vector<std::pair<long long, double>>{{5401, 0.5}, {5002, 1.0}, {5301, 1.0}}));
    EXPECT_TRUE(screen->productPane()->filter()->searchBox()->text().isEmpty());
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
    EXPECT_EQ(messages(), "");
}

INSTANTIATE_TEST_SUITE_P(
    PacesAndBusyMoments, HomeScreenBusyScan,
    ::testing::Combine(::testing::Values(3, 10, 25), ::testing::Bool(),
                       ::testing::Values(BusyAt::afterFirstKey, BusyAt::insideCode, BusyAt::beforeReturn),
                       ::testing::Values(50, 100, 200)),
    [](const ::testing::TestParamInfo<BusyScan>& info) { return busyScanName(info.param); });

// A person's keys, 80 to 250 ms apart, stay a person's when the till is
// busy for 200 ms among them and hands several on at once: nothing joins
// the sale until Enter, which adds what the whole text names, once.
TEST_F(HomeScreenCodesInCodes, APersonsKeysStayAPersonsWhileTheTillIsBusy) {
    for (const int paceMs : {80, 150, 250}) {
        HomeScreen* screen = open();
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        KeyScript script;
        const int last = script.type(0, "Olive", paceMs);
        script.busy(paceMs + 1, 200);
        script.play(*m_timers, last + 1000);
        settle();
        EXPECT_TRUE(screen->state().cart().empty()) << paceMs;
        EXPECT_EQ(search->text(), "Olive") << paceMs;
        KeyScript enter;
        enter.enter(0);
        enter.play(*m_timers, 1500);
        settle();
        EXPECT_EQ(lines(screen), (std::vector<std::pair<long long, double>>{{5601, 1.0}})) << paceMs;
        delete screen;
    }
}

// A scanner's Return made as soon as its code's last key but handled only
// after the burst's end looked the code up (the till busy, the Return late
// on its way) is that code's: it adds nothing a second time, even while the
// look-up is still on its way, and does not act on a code with many hits
// that the burst's end left in the box.
TEST_F(HomeScreenCodesInCodes, AReturnHandledAfterItsBurstsEndAddsNothingMore) {
    struct Case {
        const char* code;
        bool readsLate;
        std::vector<std::pair<long long, double>> lines;
        const char* left; // in the box
    };
    for (const Case& c : {Case{"000112", true, {{5002, 1.0}}, ""}, Case{"0000", false, {}, "0000"}}) {
        HomeScreen* screen = open();
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        m_reads->holding = c.readsLate;
        KeyScript script;
        const int last = script.type(0, c.code, 3);
        script.enter(last + 3, last + 100);
        script.play(*m_timers, last + 300);
        m_reads->holding = false;
        settle();
        m_timers->advance(1500);
        settle();
        EXPECT_EQ(lines(screen), c.lines) << c.code;
        EXPECT_EQ(search->text(), c.left) << c.code;
        EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty()) << c.code;
        delete screen;
    }
}

class HomeScreenCodesWithoutReturn : public HomeScreenCodesInCodes,
                                     public ::testing::WithParamInterface<std::tuple<QSize, int>> {};

// A scanner that sends no Return: each burst's end does what Return does,
// so eight codes 0.3 s apart ring up exactly (codes that other products'
// names and SKUs hold, a sub-SKU inside another product's barcode and name,
// a 13-digit SKU, a scale label), and the unknown one among them is named,
// not offered. At each window size a shop runs.
TEST_P(HomeScreenCodesWithoutReturn, EightCodesRingUpExactly) {
    const auto [size, paceMs] = GetParam();
    HomeScreen* screen = open(std::nullopt, size);
    KeyScript script;
    const std::vector<int> ends = scanCodes(
        script, 0,
        {"0002", "0028", "000112", "6281000000011", "4800009999999", "9977001000500", "0003", "77002"},
        paceMs, false);
    script.play(*m_timers, ends.back() + 1500);
    settle();
    EXPECT_EQ(
        lines(screen),
        (std::vector<std::pair<long long, double>>{
            {6101, 1.0}, {6111, 1.0}, {5002, 1.0}, {5501, 1.0}, {5401, 0.5}, {6121, 1.0}, {5301, 1.0}}));
    EXPECT_TRUE(screen->productPane()->filter()->searchBox()->text().isEmpty());
    EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty());
    EXPECT_EQ(messages(), "No product matches 4800009999999.\n");
}

INSTANTIATE_TEST_SUITE_P(WindowsAndPaces, HomeScreenCodesWithoutReturn,
                         ::testing::Combine(::testing::ValuesIn(shopWindowSizes()), ::testing::Values(3, 10)),
                         [](const ::testing::TestParamInfo<std::tuple<QSize, int>>& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// With search on Enter only a burst's end does nothing, as typing does: no
// look-up, no search, the code stays. The next code's Return looks up that
// code alone.
TEST_F(HomeScreenCodesInCodes, OnEnterOnlyABurstsEndDoesNothing) {
    Settings::instance().setBool(SettingsKeys::searchOnEnterOnly, true);
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    m_reads->calls.clear();
    KeyScript script;
    const int last = script.type(0, "000112", 3);
    script.play(*m_timers, last + 300);
    settle();
    EXPECT_TRUE(m_reads->calls.empty()) << m_reads->calls.front();
    EXPECT_EQ(search->text(), "000112");
    EXPECT_TRUE(screen->state().cart().empty());
    KeyScript next;
    next.enter(next.type(0, "0002", 3) + 3);
    next.play(*m_timers, 1500);
    settle();
    EXPECT_EQ(lines(screen), (std::vector<std::pair<long long, double>>{{6101, 1.0}}));
    EXPECT_TRUE(search->text().isEmpty());
}

// Text left in the box unended (a person's letters, a code keyed by hand,
// no Enter) never glues to the scans after it: each scan's code replaces
// it and rings up, and the unknown code is offered alone. At a scanner's
// paces, with Return and without.
TEST_F(HomeScreenCodesInCodes, NothingGluesToTheTextLeftInTheBox) {
    for (const char* left : {"ite", "000112"}) {
        for (const int paceMs : {3, 25}) {
            for (const bool withReturn : {true, false}) {
                const std::string at = std::string(left) + " then codes at " + std::to_string(paceMs) +
                                       " ms" + (withReturn ? " with Return" : "");
                HomeScreen* screen = open();
                QLineEdit* search = screen->productPane()->filter()->searchBox();
                QSignalSpy offered(&screen->productPane()->state(),
                                   &ProductListWidgetState::addProductRequested);
                KeyScript script;
                const int typed = script.type(0, left, 150);
                const std::vector<int> ends = scanCodes(
                    script, typed + 1500, {"0002", "77002", "0028", "4800009999999"}, paceMs, withReturn);
                script.play(*m_timers, ends.back() + 1500);
                settle();
                EXPECT_EQ(lines(screen),
                          (std::vector<std::pair<long long, double>>{{6101, 1.0}, {5301, 1.0}, {6111, 1.0}}))
                    << at;
                ASSERT_EQ(offered.size(), 1) << at;
                EXPECT_EQ(offered.at(0).at(0).toString(), "4800009999999") << at;
                EXPECT_EQ(search->text(), "4800009999999") << at;
                delete screen;
            }
        }
    }
}

// Search on Enter only: Enter on a blank text searches it, and the first
// products come back; nothing is added.
TEST_F(HomeScreenTinsTest, OnEnterOnlyEnterOnABlankTextListsTheFirstProducts) {
    Settings::instance().setBool(SettingsKeys::searchOnEnterOnly, true);
    HomeScreen* screen = open();
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    for (const char c : std::string("tin")) {
        StampedKeys::type(search, QChar(c), StampedKeys::stampNow());
        m_timers->advance(80);
    }
    StampedKeys::press(search, Qt::Key_Return, "\r", StampedKeys::stampNow());
    settle();
    EXPECT_EQ(screen->productPane()->state().products().size(), 2u);
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    m_timers->advance(300);
    QTest::keyClick(search, Qt::Key_Return);
    settle();
    EXPECT_EQ(screen->productPane()->state().products().size(), 5u);
    EXPECT_TRUE(screen->state().cart().empty());
}

TEST_F(HomeScreenTest, ReopenedSaleShowsItsLinesAndHandsItsValuesToThePaymentPane) {
    HomeScreen* screen = open(threeLineSale());
    auto* first = child<CartLineWidget>(screen, "CartLine0");
    ASSERT_TRUE(first);
    EXPECT_EQ(child<QLabel>(first, "StruckPrice")->text(), "5.50");
    EXPECT_EQ(child<QLabel>(first, "DiscountedPrice")->text(), "5.00");
    EXPECT_EQ(child<QLabel>(first, "LineDescription")->text(), "no sugar");
    const OrderEdit& received = screen->paymentPane()->received();
    EXPECT_EQ(received.saleId, "42");
    EXPECT_EQ(received.typeOfServiceId, "3");
    EXPECT_EQ(received.contactId, 2);
    EXPECT_EQ(received.tableId, 4);
    EXPECT_EQ(received.waiterId, 6);
    EXPECT_EQ(received.discountAmount, 10.0);
    EXPECT_EQ(received.discountType, "percentage");
    EXPECT_EQ(received.charge, 1.5);
    ASSERT_TRUE(received.payments);
    EXPECT_EQ(screen->paymentPane()->subTotal(), 5.0 + 20.0 + 60.0);
    EXPECT_EQ(child<QLineEdit>(screen, "SearchContacts")->text(), "Fatima Al-Thani");
    auto* dineIn = child<QPushButton>(screen, "Dine In");
    ASSERT_TRUE(dineIn);
    EXPECT_TRUE(dineIn->isChecked());
}

TEST_F(HomeScreenTest, DeleteInTheMiddleKeepsTheOtherLinesAndTheDialogFindsItsLine) {
    HomeScreen* screen = open(threeLineSale());
    auto* last = child<CartLineWidget>(screen, "CartLine2");
    ASSERT_TRUE(last);
    auto* unit = child<QWidget>(last, "Unit");
    ASSERT_TRUE(unit);
    child<QLineEdit>(last, "Price")->setText("31.0"); // shown, not yet committed
    QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine1"), "Delete"),
                      Qt::LeftButton);
    settle();
    ASSERT_EQ(screen->state().cart().size(), 2u);
    EXPECT_EQ(child<CartLineWidget>(screen, "CartLine1"), last); // the same display, moved up
    EXPECT_EQ(child<QLineEdit>(last, "Price")->text(), "31.0");
    EXPECT_EQ(child<QWidget>(last, "Unit"), unit);

    QTest::mouseClick(child<QPushButton>(last, "LineName"), Qt::LeftButton);
    auto* dialog = screen->findChild<LineEditDialog*>();
    ASSERT_TRUE(dialog);
    child<QPlainTextEdit>(dialog, "Description")->setPlainText("extra rice");
    dialog->accept();
    settle();
    EXPECT_EQ(screen->state().cart()[1]["variationId"], 31);
    EXPECT_EQ(screen->state().cart()[1]["description"], "extra rice");
    EXPECT_FALSE(screen->state().cart()[0].contains("description") &&
                 screen->state().cart()[0]["description"] == "extra rice");
}

TEST_F(HomeScreenTest, PriceFieldKeepsItsTextUntilThePriceChanges) {
    HomeScreen* screen = open(
        Json{{"products", Json::array({Json{{"variationId", 11}, {"quantity", 1.0}}})}, {"contact_id", 1}});
    auto* line = child<CartLineWidget>(screen, "CartLine0");
    ASSERT_TRUE(line);
    auto* price = child<QLineEdit>(line, "Price");
    EXPECT_EQ(price->text(), "5.5"); // the variation's price, in its plain form
    auto* unit = child<QComboBox>(line, "Unit");
    ASSERT_EQ(unit->count(), 2);
    unit->setCurrentIndex(1);
    emit unit->activated(1); // the dozen
    EXPECT_EQ(price->text(), "66.00");
    QTest::mouseClick(child<QPushButton>(line, "Plus"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(line, "Minus"), Qt::LeftButton);
    EXPECT_EQ(price->text(), "66.00"); // other edits leave it as the unit wrote it
    EXPECT_EQ(screen->state().cart()[0]["price"], 66.0);

    // A typed price shows in its plain form once committed; a text that is no
    // number gives the price back.
    const auto commit = [&](const char* typed) {
        price->setFocus();
        price->setText(typed);
        child<QLineEdit>(line, "Quantity")->setFocus();
    };
    commit("70");
    EXPECT_EQ(screen->state().cart()[0]["price"], 70.0);
    EXPECT_EQ(price->text(), "70.0");
    commit("abc");
    EXPECT_EQ(screen->state().cart()[0]["price"], 70.0);
    EXPECT_EQ(price->text(), "70.0");
}

// The cashier types a quantity and moves on with Tab or Enter: the totals
// count what the field shows, and a refused text gives way to the quantity
// the line holds.
TEST_F(HomeScreenTest, TypedQuantityCountsAndARefusedOneShowsTheHeldQuantity) {
    HomeScreen* screen = open(threeLineSale());
    auto* line = child<CartLineWidget>(screen, "CartLine2"); // 2 × 30.00
    ASSERT_TRUE(line);
    auto* quantity = child<QLineEdit>(line, "Quantity");
    const auto type = [&](const char* text, Qt::Key leaveWith) {
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, text);
        QTest::keyClick(quantity, leaveWith);
        settle();
    };
    type("5", Qt::Key_Tab);
    EXPECT_FALSE(quantity->hasFocus());
    EXPECT_EQ(screen->state().cart()[2]["quantity"], 5.0);
    EXPECT_EQ(screen->paymentPane()->subTotal(), 5.0 + 20.0 + 150.0);
    EXPECT_EQ(child<QLabel>(screen, "SubTotal")->text(), "﷼ 175.00");

    for (const auto& [text, key] :
         {std::pair{"-2", Qt::Key_Tab}, {"abc", Qt::Key_Return}, {"0", Qt::Key_Tab}}) {
        type(text, key);
        EXPECT_EQ(quantity->text(), "5.0") << text;
        EXPECT_EQ(screen->state().cart()[2]["quantity"], 5.0) << text;
        EXPECT_EQ(screen->paymentPane()->subTotal(), 175.0) << text;
    }

    // Typed and not yet left: the totals already count it.
    quantity->setFocus();
    quantity->selectAll();
    QTest::keyClicks(quantity, "3");
    EXPECT_EQ(screen->paymentPane()->subTotal(), 5.0 + 20.0 + 90.0);
}

TEST_F(HomeScreenTest, CustomerFieldSuggestsWhileTypingAndPicksByKeysOrClick) {
    HomeScreen* screen = open();
    auto* customer = child<QLineEdit>(screen, "SearchContacts");
    auto* suggestions = child<QListWidget>(screen, "ContactSuggestions");
    ASSERT_EQ(customer->text(), "Walk-In Customer");
    QTest::mouseClick(customer, Qt::LeftButton);
    settle();
    EXPECT_EQ(customer->selectedText(), "Walk-In Customer"); // a tap selects the whole name

    QTest::keyClicks(customer, "a"); // both names hold an "a"
    settle();
    ASSERT_TRUE(suggestions->isVisible());
    ASSERT_EQ(suggestions->count(), 2);
    EXPECT_EQ(suggestions->item(1)->text(), "Fatima Al-Thani - 55501234");
    EXPECT_EQ(suggestions->currentRow(), 0);
    QTest::keyClick(customer, Qt::Key_Down);
    QTest::keyClick(customer, Qt::Key_Down); // stays on the last row
    EXPECT_EQ(suggestions->currentRow(), 1);
    QTest::keyClick(customer, Qt::Key_Return);
    EXPECT_EQ(customer->text(), "Fatima Al-Thani");
    EXPECT_FALSE(suggestions->isVisible());
    EXPECT_FALSE(customer->hasFocus());
    EXPECT_EQ(screen->paymentPane()->contactId(), 2);

    // Escape closes the list without choosing; a click on a row chooses it.
    customer->setFocus();
    customer->selectAll();
    QTest::keyClicks(customer, "walk");
    settle();
    ASSERT_EQ(suggestions->count(), 1);
    QTest::keyClick(customer, Qt::Key_Escape);
    EXPECT_FALSE(suggestions->isVisible());
    EXPECT_EQ(screen->paymentPane()->contactId(), 2);
    QTest::keyClicks(customer, "-");
    settle();
    ASSERT_TRUE(suggestions->isVisible());
    const QRect row = suggestions->visualItemRect(suggestions->item(0));
    QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(customer->text(), "Walk-In Customer");
    EXPECT_EQ(screen->paymentPane()->contactId(), 1);

    // Nothing found: the quick-add box, filled with the text.
    customer->setFocus();
    customer->selectAll();
    QTest::keyClicks(customer, "Noor");
    settle();
    EXPECT_FALSE(suggestions->isVisible());
    ASSERT_TRUE(child<QWidget>(screen, "NoContactsFoundBox")->isVisible());
    EXPECT_EQ(child<QLineEdit>(screen, "Name")->text(), "Noor");
    m_reads->addedContact.id = 7;
    m_reads->addedContact.name = "Noor";
    QTest::mouseClick(child<QWidget>(screen, "Add"), Qt::LeftButton);
    settle();
    EXPECT_EQ(customer->text(), "Noor");
    EXPECT_EQ(screen->paymentPane()->contactId(), 7);
    EXPECT_FALSE(child<QWidget>(screen, "NoContactsFoundBox")->isVisible());
}

TEST_F(HomeScreenTest, SectionsSlideAndTheLineDialogPopsIn) {
    HomeScreen* screen =
        open(Json{{"products", Json::array({Json{{"variationId", 11}}})}, {"contact_id", 1}});
    auto* searchToggle = child<QPushButton>(screen, "HideSearchAndBrand");
    EXPECT_EQ(ButtonText::words(searchToggle), QStringLiteral("▲ Hide Search & Brand"));
    EXPECT_TRUE(QKeySequence::mnemonic(searchToggle->text()).isEmpty()) << "the & is shown, not a shortcut";
    const std::pair<const char*, const char*> sections[] = {{"HideSearchAndBrand", "SearchSection"},
                                                            {"HideCategories", "CategoriesSection"}};
    // Each section's height before any slide: the layout may hand one the
    // others' end a pass later.
    std::map<std::string, int> naturals;
    for (const auto& [toggle, section] : sections) {
        ASSERT_TRUE(child<QWidget>(screen, section)) << section;
        naturals[section] = child<QWidget>(screen, section)->height();
    }
    for (const auto& [toggle, section] : sections) {
        auto* box = child<QWidget>(screen, section);
        const int natural = naturals[section];
        QTest::mouseClick(child<QPushButton>(screen, toggle), Qt::LeftButton);
        EXPECT_TRUE(box->isVisible()) << section << " closes over time, not at once";
        EXPECT_TRUE(QTest::qWaitFor([box]() { return box->isHidden(); }, 2000)) << section;
        QTest::mouseClick(child<QPushButton>(screen, toggle), Qt::LeftButton);
        EXPECT_TRUE(box->isVisible()) << section;
        EXPECT_LT(box->maximumHeight(), natural) << section << " opens from nothing";
        EXPECT_TRUE(QTest::qWaitFor([box]() { return box->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
        // Back at its height once the layout has taken the slide's end,
        // which a busy machine may hand it a pass later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->height() == natural; }, 2000))
            << section << ": " << box->height() << " against " << natural;
    }

    QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine0"), "LineName"),
                      Qt::LeftButton);
    auto* dialog = screen->findChild<LineEditDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_LT(dialog->windowOpacity(), 1.0);
    const QSize full = dialog->sizeHint();
    EXPECT_LT(dialog->width(), full.width());
    EXPECT_TRUE(QTest::qWaitFor([dialog]() { return dialog->windowOpacity() == 1.0; }, 2000));
    EXPECT_GE(dialog->width(), full.width());
    dialog->reject();
}

// The dialogs the sales screen opens, each closed as the cashier closes it
// after a tap on the discount field: the sales window is active again and
// the search box has the keys, so the next scan is rung up rather than typed
// into the discount. Without a search box (declined, or collapsed) the
// screen itself takes them. At each window size a shop runs.
class HomeScreenDialogSizes : public HomeScreenTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    HomeScreen* openSale(const char* service, long long contactId) {
        HomeScreen* screen =
            open(Json{{"products", Json::array({Json{{"variationId", 11}, {"quantity", 2.0}}})},
                      {"types_of_service_id", service},
                      {"contact_id", contactId}},
                 GetParam());
        screen->state().session().setCheckoutRoutine(m_checkout.routine());
        return screen;
    }
    // The dialog of that type on show, the last one opened.
    template <typename D> static D* shown() {
        D* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible())
                found = dialog;
        return found;
    }
    void press(QWidget* in, const char* name) {
        m_timers->advance(250); // past a button's press guard
        QWidget* button = in ? in->findChild<QWidget*>(name) : nullptr;
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // The cashier's last tap before the dialog: an amount field.
    void tapDiscount(HomeScreen* screen) {
        auto* discount = child<QLineEdit>(screen, "Discount");
        ASSERT_TRUE(discount);
        QTest::mouseClick(discount, Qt::LeftButton);
        ASSERT_TRUE(discount->hasFocus());
    }
    // What is wrong with where the keys went; empty when they are with
    // `keys` in the active sales window.
    static std::string keysAway(HomeScreen* screen, QWidget* keys) {
        settleFocus();
        if (QApplication::activeWindow() != screen->window())
            return "active window " + name(QApplication::activeWindow());
        if (QApplication::focusWidget() != keys)
            return "keys with " + name(QApplication::focusWidget());
        return {};
    }
    static void settleFocus() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static std::string name(const QWidget* widget) {
        return widget
                   ? widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString()
                   : "none";
    }
    // A key as a keyboard or a scanner sends it: to the widget that has the
    // keyboard, stamped with the time it was made; a held key repeats.
    void stampedKey(int key, const QString& text, bool autoRepeat = false) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        const quint64 stamp = StampedKeys::stampNow();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        press.setTimestamp(stamp);
        QApplication::sendEvent(target, &press);
        if (QWidget* still = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
            release.setTimestamp(stamp);
            QApplication::sendEvent(still, &release);
        }
    }
    // The keys `gapMs` apart, then Enter as soon (when asked), and time for
    // what they started.
    void keysAtPace(const std::string& keys, int gapMs, bool enter, bool autoRepeat = false) {
        for (const char c : keys) {
            if (QChar(c).isUpper())
                stampedKey(Qt::Key_Shift, {}); // as a scanner types a capital
            stampedKey(StampedKeys::keyOf(QChar(c)), QString(QChar(c)), autoRepeat);
            m_timers->advance(gapMs);
        }
        if (enter)
            stampedKey(Qt::Key_Return, QStringLiteral("\r"));
        m_timers->advance(300);
        settle();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& message : m_shell.messages())
            texts.push_back(message.text);
        return texts;
    }
    static std::vector<long long> added(HomeScreen* screen) {
        std::vector<long long> ids;
        for (const Json& line : screen->state().cart())
            ids.push_back(line["variationId"].get<long long>());
        return ids;
    }

    RecordingCheckout m_checkout;
};

TEST_P(HomeScreenDialogSizes, EveryDialogGivesTheKeysBackToTheSearchBox) {
    struct Case {
        const char* dialog;
        const char* service;
        long long contactId;
        std::function<void(HomeScreen*)> openAndClose;
    };
    const std::vector<Case> cases = {
        {"payment dialog, clicked away", "2", 1,
         [this](HomeScreen* screen) {
             press(screen, "paid");
             ASSERT_TRUE(shown<FinalPaidModal>());
             QWidget* grid = screen->productPane()->grid();
             QTest::mouseClick(grid, Qt::LeftButton, {}, grid->rect().bottomRight() - QPoint(4, 4));
             settle();
             EXPECT_FALSE(shown<FinalPaidModal>());
         }},
        {"payment dialog confirmed, print question answered", "2", 1,
         [this](HomeScreen* screen) {
             Settings::instance().setBool(SettingsKeys::printConfirmAlert, true);
             press(screen, "paid");
             auto* dialog = shown<FinalPaidModal>();
             ASSERT_TRUE(dialog);
             press(dialog, "confirm");
             auto* question = shown<PrintQuestionDialog>();
             ASSERT_TRUE(question);
             press(question, "No");
             EXPECT_FALSE(shown<FinalPaidModal>());
             EXPECT_EQ(m_checkout.maps().size(), 1u);
             Settings::instance().setBool(SettingsKeys::printConfirmAlert, false);
         }},
        {"line edit dialog", "2", 1,
         [this](HomeScreen* screen) {
             QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine0"), "LineName"),
                               Qt::LeftButton);
             auto* dialog = shown<LineEditDialog>();
             ASSERT_TRUE(dialog);
             press(dialog, "Submit");
             EXPECT_FALSE(shown<LineEditDialog>());
         }},
        {"customer info dialog", "1", 2,
         [this](HomeScreen* screen) {
             press(screen, "placeOrder");
             auto* dialog = shown<ContactInfoModal>();
             ASSERT_TRUE(dialog);
             press(dialog, "Cancel");
             EXPECT_FALSE(shown<ContactInfoModal>());
         }},
        {"variation popup", "2", 1,
         [this](HomeScreen* screen) {
             QTest::mouseClick(screen->productPane()->findChild<QPushButton*>("Shirt"), Qt::LeftButton);
             settle();
             auto* popup = shown<VariationPopup>();
             ASSERT_TRUE(popup);
             press(popup, "Red");
             EXPECT_FALSE(shown<VariationPopup>());
             EXPECT_EQ(screen->state().cart().size(), 2u);
         }},
        {"add product offer closed", "2", 1,
         [this](HomeScreen* screen) {
             QLineEdit* search = screen->productPane()->filter()->searchBox();
             search->setFocus();
             for (const char c : std::string("4800001234511")) {
                 QTest::keyClick(search, c);
                 m_timers->advance(3);
             }
             QTest::keyClick(search, Qt::Key_Return);
             m_timers->advance(1300);
             settle();
             QDialog* dialog = screen->productPane()->grid()->addProductDialog();
             ASSERT_TRUE(dialog && dialog->isVisible());
             press(dialog, "Close");
             EXPECT_FALSE(screen->productPane()->grid()->addProductDialog());
         }},
    };
    for (const Case& c : cases) {
        HomeScreen* screen = openSale(c.service, c.contactId);
        tapDiscount(screen);
        c.openAndClose(screen);
        EXPECT_EQ(keysAway(screen, screen->productPane()->filter()->searchBox()), "") << c.dialog;
        delete screen;
    }
}

// A text that finds nothing is left in the search box, and the cashier
// goes on to the discount or the charge, typing at a person's pace into
// the second in which the offer would have opened: the amount is kept
// whole, no offer opens over it, and the message bar names the text.
TEST_P(HomeScreenDialogSizes, ATextLeftForAnAmountIsNamedNotOffered) {
    struct Case {
        const char* text;
        int textGapMs; // 0: scanned with Enter
        const char* field;
        const char* amount;
        int amountGapMs;
    };
    for (const Case& c :
         {Case{"zzq", 150, "Discount", "12345", 300}, Case{"milkk", 200, "Charge", "1050", 400},
          Case{"4800001234511", 0, "Discount", "12345", 350}, Case{"zzq", 250, "Charge", "1050", 350}}) {
        const std::string name = std::string(c.text) + " then " + c.field;
        m_shell = RecordingShellEvents();
        HomeScreen* screen = openSale("2", 1);
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        ASSERT_TRUE(search->hasFocus());
        for (const char key : std::string(c.text)) {
            StampedKeys::type(nullptr, QChar(key), StampedKeys::stampNow());
            m_timers->advance(c.textGapMs ? c.textGapMs : 3);
            settle();
        }
        if (!c.textGapMs)
            StampedKeys::press(nullptr, Qt::Key_Return, "\r", StampedKeys::stampNow());
        m_timers->advance(300);
        settle();
        auto* field = child<QLineEdit>(screen, c.field);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus()) << name;
        field->selectAll(); // the amount replaces the field's 0.0
        for (const char key : std::string(c.amount)) {
            StampedKeys::type(nullptr, QChar(key), StampedKeys::stampNow());
            m_timers->advance(c.amountGapMs);
            settle();
        }
        m_timers->advance(2000);
        settle();
        EXPECT_FALSE(screen->productPane()->grid()->addProductDialog()) << name;
        EXPECT_TRUE(screen->findChildren<AddProductModalWidget*>().isEmpty()) << name;
        EXPECT_EQ(field->text().toStdString(), c.amount) << name;
        const AmountInputWidgetState& totals = screen->paymentPane()->totalsPanel()->state();
        EXPECT_EQ(std::string(c.field) == "Discount" ? totals.discountText() : totals.chargeText(), c.amount)
            << name;
        EXPECT_TRUE(field->hasFocus()) << name;
        EXPECT_EQ(search->text().toStdString(), c.text) << name;
        std::vector<std::string> named;
        for (const auto& message : m_shell.messages())
            named.push_back(message.text);
        EXPECT_EQ(named, std::vector<std::string>{"No product matches " + std::string(c.text) + "."}) << name;
        delete screen;
    }
}

TEST_P(HomeScreenDialogSizes, WithoutASearchBoxTheScreenTakesTheKeysNotAField) {
    const auto lineDialog = [this](HomeScreen* screen) {
        tapDiscount(screen);
        QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine0"), "LineName"),
                          Qt::LeftButton);
        auto* dialog = shown<LineEditDialog>();
        ASSERT_TRUE(dialog);
        press(dialog, "Cancel");
    };
    AppGlobals::userRoles = {"search"};
    HomeScreen* screen = openSale("2", 1);
    ASSERT_FALSE(screen->productPane()->filter()->searchBox());
    lineDialog(screen);
    EXPECT_EQ(keysAway(screen, screen), "") << "search declined";
    delete screen;

    AppGlobals::userRoles.clear();
    screen = openSale("2", 1);
    auto* section = child<QWidget>(screen, "SearchSection");
    QTest::mouseClick(child<QPushButton>(screen, "HideSearchAndBrand"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([section]() { return section->isHidden(); }, 2000));
    lineDialog(screen);
    EXPECT_EQ(keysAway(screen, screen), "") << "search collapsed";

    // Opened again, the box takes them after the next dialog.
    QTest::mouseClick(child<QPushButton>(screen, "HideSearchAndBrand"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([section]() { return section->maximumHeight() == QWIDGETSIZE_MAX; }, 2000));
    lineDialog(screen);
    EXPECT_EQ(keysAway(screen, screen->productPane()->filter()->searchBox()), "") << "search shown again";
}

// The kitchen display's Return Home while another window had the keys (no
// window manager hands them back): the sales window is active again and
// its search box has them.
TEST_P(HomeScreenDialogSizes, ReturnHomeFromTheKitchenDisplayGivesTheKeysBack) {
    NavigatorKey key; // outlives the window's navigator
    auto window = std::make_unique<QWidget>();
    window->resize(GetParam());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new AppNavigator(key, window.get());
    column->addWidget(navigator);
    auto* screen = new HomeScreen(std::nullopt, m_reads);
    navigator->pushWidget(screen);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    tapDiscount(screen);
    m_shell.onNavigate = [&]() {
        if (m_shell.steps().back().move == RecordingShellEvents::Move::goBack)
            navigator->pop();
    };
    auto* display = new KitchenDisplayPage(std::nullopt, std::nullopt);
    navigator->pushWidget(display);
    settle();

    QWidget* elsewhere = own(new QWidget());
    elsewhere->show();
    elsewhere->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(elsewhere));
    QTest::mouseClick(display->findChild<QToolButton*>("Return Home"), Qt::LeftButton);
    settle();
    ASSERT_EQ(navigator->top(), screen);
    EXPECT_EQ(keysAway(screen, screen->productPane()->filter()->searchBox()), "");
    m_shell.onNavigate = nullptr;
}

// Every dialog the sales screen opens takes the keyboard as it opens:
// raised and active, its first field (or itself) holding the keys, so a
// person's keys go there. A scanner's code never does, at any pace, with
// Enter or without: it is refused with a message that names it. Esc and a
// click beside it close it, save the open-register dialog, which stays; the
// search box has the keys again once it is closed.
TEST_P(HomeScreenDialogSizes, EveryDialogTakesTheKeysAndNamesTheScansItRefuses) {
    struct Case {
        const char* dialog;
        const char* service;
        long long contactId;
        std::function<QDialog*(HomeScreen*)> open;
        const char* first;   // the dialog itself when none
        bool amount = false; // the first field takes an amount: a person's keys are tried there
        bool dismissible = true;
        bool closesOnClickBeside = true;
        // Where the scans go when the first field is one for free text,
        // which takes them as typed.
        std::function<QWidget*(QDialog*)> scanInto = {};
    };
    const auto tapped = [](QWidget* widget) {
        if (widget) {
            widget->setFocus(Qt::MouseFocusReason);
            settleFocus();
        }
        return widget;
    };
    const auto payment = [this](HomeScreen* screen) -> QDialog* {
        press(screen, "paid");
        return shown<FinalPaidModal>();
    };
    const std::vector<Case> cases = {
        {"variation popup", "2", 1,
         [this](HomeScreen* screen) -> QDialog* {
             QTest::mouseClick(screen->productPane()->findChild<QPushButton*>("Shirt"), Qt::LeftButton);
             settle();
             return shown<VariationPopup>();
         },
         nullptr},
        {"payment dialog", "2", 1, payment, "AmountField", true},
        {"print question", "2", 1,
         [this, payment](HomeScreen* screen) -> QDialog* {
             Settings::instance().setBool(SettingsKeys::printConfirmAlert, true);
             QDialog* dialog = payment(screen);
             if (!dialog)
                 return nullptr;
             press(dialog, "confirm");
             return shown<PrintQuestionDialog>();
         },
         nullptr},
        {"line edit dialog", "2", 1,
         [this](HomeScreen* screen) -> QDialog* {
             QTest::mouseClick(child<QPushButton>(child<CartLineWidget>(screen, "CartLine0"), "LineName"),
                               Qt::LeftButton);
             settle();
             return shown<LineEditDialog>();
         },
         "Description", false, true, true,
         [tapped](QDialog* dialog) {
             dialog->findChild<QTabWidget*>("LineTabs")->setCurrentIndex(1);
             return tapped(dialog->findChild<QLineEdit*>("DiscountField"));
         }},
        {"customer info dialog", "1", 2,
         [this](HomeScreen* screen) -> QDialog* {
             press(screen, "placeOrder");
             return shown<ContactInfoModal>();
         },
         "Zone", false, true, true,
         [tapped](QDialog* dialog) { return tapped(dialog->findChild<QWidget*>("Done")); }},
        {"close register dialog", "2", 1,
         [this](HomeScreen* screen) -> QDialog* {
             press(screen, "CloseRegister");
             return shown<CloseRegisterDialog>();
         },
         nullptr, false, true, false},
        {"open register dialog", "2", 1,
         [this](HomeScreen* screen) -> QDialog* {
             OpenRegisterModalState::Collaborators with;
             with.shell = &m_shell;
             with.createRegister = [](long long, double) -> QCoro::Task<Json> { co_return Json::object(); };
             OpenRegisterModal::show(screen, new OpenRegisterModalState(1, std::nullopt, with));
             settle();
             return shown<OpenRegisterModal>();
         },
         "InitialAmount", true, false, false},
    };
    const std::string code = "4800001234511";
    for (const Case& c : cases) {
        for (const bool byClick : {false, true}) {
            if (byClick && !c.closesOnClickBeside && c.dismissible)
                continue; // a popup closes on a click the window system routes, not one sent to a widget
            SCOPED_TRACE(std::string(c.dialog) + (byClick ? ", click beside" : ", Esc"));
            HomeScreen* screen = openSale(c.service, c.contactId);
            tapDiscount(screen);
            QPointer<QDialog> dialog = c.open(screen);
            ASSERT_TRUE(dialog);
            settleFocus();
            QWidget* first = dialog.data();
            if (c.first)
                first = dialog->findChild<QLineEdit*>(c.first)
                            ? static_cast<QWidget*>(dialog->findChild<QLineEdit*>(c.first))
                            : dialog->findChild<QPlainTextEdit*>(c.first);
            ASSERT_TRUE(first);
            QWidget* active = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                : QApplication::activeWindow();
            EXPECT_EQ(active, dialog.data()) << name(active);
            EXPECT_EQ(QApplication::focusWidget(), first) << name(QApplication::focusWidget());

            // A person's keys land in the first field.
            auto* field = c.amount ? qobject_cast<QLineEdit*>(first) : nullptr;
            if (field) {
                const QString before = field->text();
                keysAtPace("50", 120, false);
                EXPECT_EQ(field->text(), before + "50");
            }
            // Scans at a scanner's paces, with Enter and without, are named
            // and go nowhere.
            if (c.scanInto) {
                QWidget* target = c.scanInto(dialog);
                ASSERT_TRUE(target);
                ASSERT_EQ(QApplication::focusWidget(), target);
                field = qobject_cast<QLineEdit*>(target);
            }
            const QString kept = field ? field->text() : QString();
            const std::vector<long long> cart = added(screen);
            for (const auto& [gapMs, enter] :
                 {std::pair{3, true}, std::pair{10, false}, std::pair{25, true}}) {
                const size_t before = messages().size();
                keysAtPace(code, gapMs, enter);
                ASSERT_TRUE(dialog && dialog->isVisible()) << gapMs << " ms a key";
                EXPECT_EQ(messages().size(), before + 1) << gapMs << " ms a key";
                if (messages().size() > before)
                    EXPECT_EQ(messages().back(), DialogKeys::refusal(code));
                if (field)
                    EXPECT_EQ(field->text(), kept) << gapMs << " ms a key";
            }
            EXPECT_EQ(added(screen), cart);

            if (byClick) {
                QWidget* grid = screen->productPane()->grid();
                QTest::mouseClick(grid, Qt::LeftButton, {}, grid->rect().bottomRight() - QPoint(4, 4));
            } else {
                stampedKey(Qt::Key_Escape, {});
            }
            settle();
            if (c.dismissible) {
                EXPECT_FALSE(dialog && dialog->isVisible());
                EXPECT_EQ(keysAway(screen, screen->productPane()->filter()->searchBox()), "");
            } else {
                EXPECT_TRUE(dialog && dialog->isVisible());
                delete dialog;
            }
            Settings::instance().setBool(SettingsKeys::printConfirmAlert, false);
            delete screen;
        }
    }
}

// A scan right after the cashier typed into the discount or the charge:
// the field keeps what was typed and the keyboard, and the code is rung
// up, at any pace, with Enter or without; an unknown code is named, never
// offered. A held key's repeats are a person's, and a scan into the
// transaction number is typed there as it was.
TEST_P(HomeScreenDialogSizes, AScanIntoTheDiscountOrTheChargeIsRungUpNotTyped) {
    for (const char* fieldName : {"Discount", "Charge"}) {
        for (const auto& [gapMs, enter] : {std::pair{3, true}, std::pair{10, false}, std::pair{25, true}}) {
            SCOPED_TRACE(std::string(fieldName) + ", " + std::to_string(gapMs) + " ms a key" +
                         (enter ? ", Enter" : ""));
            HomeScreen* screen = openSale("2", 1);
            auto* field = child<QLineEdit>(screen, fieldName);
            ASSERT_TRUE(field && field->isVisible());
            QTest::mouseClick(field, Qt::LeftButton);
            field->selectAll();
            keysAtPace("5", 150, false);
            ASSERT_EQ(field->text(), "5");
            const std::string total = child<QLabel>(screen, "FinalTotal")->text().toStdString();

            keysAtPace("MEAL-3", gapMs, enter);
            EXPECT_EQ(added(screen), (std::vector<long long>{11, 31}));
            EXPECT_EQ(field->text(), "5");
            EXPECT_EQ(QApplication::focusWidget(), field) << name(QApplication::focusWidget());
            EXPECT_NE(child<QLabel>(screen, "FinalTotal")->text().toStdString(), total);

            keysAtPace("4800001234511", gapMs, enter);
            m_timers->advance(1500);
            settle();
            EXPECT_EQ(added(screen), (std::vector<long long>{11, 31}));
            EXPECT_EQ(field->text(), "5");
            EXPECT_EQ(QApplication::focusWidget(), field) << name(QApplication::focusWidget());
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().back(), "No product matches 4800001234511.");
            EXPECT_FALSE(screen->productPane()->grid()->addProductDialog());

            // Held down: the repeats go into the field.
            keysAtPace("0000", 3, false, true);
            EXPECT_EQ(field->text(), "50000");
            delete screen;
        }
    }
    HomeScreen* screen = openSale("4", 1);
    auto* transactionNo = child<QLineEdit>(screen, "Enter Trans No");
    ASSERT_TRUE(transactionNo && transactionNo->isVisible());
    QTest::mouseClick(transactionNo, Qt::LeftButton);
    keysAtPace("MEAL-3", 3, true);
    EXPECT_EQ(transactionNo->text(), "MEAL-3");
    EXPECT_EQ(added(screen), (std::vector<long long>{11}));
}

INSTANTIATE_TEST_SUITE_P(Windows, HomeScreenDialogSizes, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

// One rule tells a scanner from a person in every field that judges keys.
// Codes a scanner types (Shift held for capitals, repeated characters
// flagged as repeats, 3 to 50 ms a key, unevenly with gaps up to 70 ms and
// keys handed on up to 20 ms late, with Return or without, the till busy
// or stopped for up to a second inside the code or before its Return, the
// keys made while it was stopped read only after it goes on) are rung up
// once from the search box, the discount, the charge and the offer as it
// opened, and refused and named whole in a dialog's amount, never typed
// into any of them; a person's keys (rolled pairs and Shift before
// capitals among them) and a held key's repeats stay typed where they were
// typed.
class HomeScreenOneRule : public HomeScreenDialogSizes {
protected:
    void SetUp() override {
        HomeScreenDialogSizes::SetUp();
        for (const auto& [id, sku] : {std::pair{92LL, "6281000500017"}, std::pair{93LL, "POT-LOOSE"},
                                      std::pair{94LL, "7425"}, std::pair{95LL, "74250"}}) {
            ProductModel product;
            product.id = id;
            product.name = std::string("Rule item ") + sku;
            product.type = "single";
            product.sku = sku;
            product.unitId = 1;
            m_reads->products.push_back(product);
            VariationModel variation;
            variation.productId = id;
            variation.variationId = id * 10 + 1;
            variation.spIncTax = "2.00";
            m_reads->variations.push_back(variation);
        }
    }

    enum class Field { search, discount, charge, dialogAmount, untouchedOffer, openRegister };
    static const char* fieldName(Field field) {
        const char* names[] = {"search box",      "discount",        "charge",
                               "dialog's amount", "untouched offer", "Open Register"};
        return names[static_cast<int>(field)];
    }
    static bool isDialog(Field field) { return field == Field::dialogAmount || field == Field::openRegister; }
    // The field with the keyboard as the cashier left it: the search box;
    // the discount or the charge after a person typed "5"; the payment
    // dialog's amount; the "Add Product" offer as it opened for an unknown
    // code; "Open Register" after a person typed "150". Null when it could
    // not be reached.
    QLineEdit* openField(HomeScreen* screen, Field field, QPointer<QDialog>& dialog) {
        QLineEdit* target = screen->productPane()->filter()->searchBox();
        switch (field) {
        case Field::search:
            break;
        case Field::discount:
        case Field::charge:
            target = child<QLineEdit>(screen, field == Field::discount ? "Discount" : "Charge");
            if (!target)
                return nullptr;
            QTest::mouseClick(target, Qt::LeftButton);
            target->selectAll();
            keysAtPace("5", 150, false);
            break;
        case Field::dialogAmount:
            press(screen, "paid");
            dialog = shown<FinalPaidModal>();
            if (!dialog)
                return nullptr;
            settleFocus();
            target = dialog->findChild<QLineEdit*>("AmountField");
            break;
        case Field::untouchedOffer:
            keysAtPace("4800009999999", 3, true);
            m_timers->advance(1300);
            settle();
            dialog = screen->productPane()->grid()->addProductDialog();
            if (!dialog || !dialog->isVisible())
                return nullptr;
            settleFocus();
            target = child<QLineEdit>(dialog, "Product Name *");
            break;
        case Field::openRegister: {
            OpenRegisterModalState::Collaborators with;
            with.shell = &m_shell;
            with.createRegister = [](long long, double) -> QCoro::Task<Json> { co_return Json::object(); };
            OpenRegisterModal::show(screen, new OpenRegisterModalState(1, std::nullopt, with));
            settle();
            dialog = shown<OpenRegisterModal>();
            if (!dialog)
                return nullptr;
            settleFocus();
            target = dialog->findChild<QLineEdit*>("InitialAmount");
            keysAtPace("150", 130, false);
            break;
        }
        }
        return target;
    }
    // The variation each code of the rule's products rings up.
    static long long ringOf(const std::string& code) {
        const std::map<std::string, long long> rings = {
            {"6281000500017", 921}, {"POT-LOOSE", 931}, {"7425", 941}, {"74250", 951}};
        return rings.at(code);
    }
    // A sale opened at a field, and what it held before the keys.
    struct Opened {
        HomeScreen* screen = nullptr;
        QLineEdit* search = nullptr;
        QPointer<QDialog> dialog;
        QLineEdit* target = nullptr; // null when the field could not be reached
        QString before;
        std::vector<long long> cart;
        size_t messagesBefore = 0;
    };
    Opened openAt(Field field) {
        m_shell = RecordingShellEvents();
        Opened at;
        at.screen = openSale("2", 1);
        at.search = at.screen->productPane()->filter()->searchBox();
        at.target = openField(at.screen, field, at.dialog);
        if (!at.target)
            return at;
        EXPECT_EQ(QApplication::focusWidget(), at.target) << name(QApplication::focusWidget());
        at.before = at.target->text();
        at.cart = added(at.screen);
        at.messagesBefore = messages().size();
        return at;
    }
    // The scanner's codes were taken, each once and in order: rung up, the
    // field as the cashier left it (the offer closed), or in a dialog
    // refused and named, its field untouched.
    void expectTaken(const Opened& at, Field field, const std::vector<std::string>& codes) {
        if (isDialog(field)) {
            EXPECT_EQ(added(at.screen), at.cart);
            EXPECT_EQ(at.target->text(), at.before);
            const std::vector<std::string> told = messages();
            std::vector<std::string> refusals;
            for (const std::string& code : codes)
                refusals.push_back(DialogKeys::refusal(code));
            EXPECT_EQ(
                std::vector<std::string>(
                    told.begin() + static_cast<long>(std::min(at.messagesBefore, told.size())), told.end()),
                refusals);
            EXPECT_TRUE(at.dialog && at.dialog->isVisible());
            return;
        }
        std::vector<long long> rungUp = at.cart;
        for (const std::string& code : codes)
            rungUp.push_back(ringOf(code));
        EXPECT_EQ(added(at.screen), rungUp);
        EXPECT_EQ(rungUpTimes(at.screen, codes), std::vector<double>(codes.size(), 1.0));
        EXPECT_TRUE(at.search->text().isEmpty()) << at.search->text().toStdString();
        if (field == Field::discount || field == Field::charge) {
            EXPECT_EQ(at.target->text(), "5");
            EXPECT_EQ(QApplication::focusWidget(), at.target) << name(QApplication::focusWidget());
        }
        if (field == Field::untouchedOffer)
            EXPECT_FALSE(at.dialog && at.dialog->isVisible());
        EXPECT_EQ(messages().size(), at.messagesBefore) << m_shell.allMessages();
    }
    static void close(Opened& at) {
        delete at.dialog;
        delete at.screen;
    }
    // The quantity of what each code rang up.
    static std::vector<double> rungUpTimes(HomeScreen* screen, const std::vector<std::string>& codes) {
        std::vector<double> times;
        for (const std::string& code : codes) {
            double quantity = 0;
            for (const Json& line : screen->state().cart())
                if (line["variationId"].get<long long>() == ringOf(code))
                    quantity += line["quantity"].get<double>();
            times.push_back(quantity);
        }
        return times;
    }
};

TEST_P(HomeScreenOneRule, EveryFieldTellsAScannerFromAPerson) {
    struct Script {
        const char* name;
        std::function<int(KeyScript&)> keys; // gives when the last key is made
        const char* code;                    // a scanner's; none for a person
        const char* typed;                   // what a person's keys type
    };
    const std::string barcode = "6281000500017";
    const std::vector<Script> scripts = {
        {"capitals with Shift at 3 ms, Return",
         [](KeyScript& s) {
             const int last = s.scan(0, "POT-LOOSE", 3);
             s.enter(last + 3);
             return last + 3;
         },
         "POT-LOOSE", nullptr},
        {"40 ms a key, Return as soon",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 40);
             s.enter(last + 40);
             return last + 40;
         },
         "6281000500017", nullptr},
        {"4 ms a key, repeats flagged, Return",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 4, true);
             s.enter(last + 4);
             return last + 4;
         },
         "6281000500017", nullptr},
        {"45 ms a key, no Return", [&](KeyScript& s) { return s.scan(0, barcode, 45); }, "6281000500017",
         nullptr},
        {"capitals at 50 ms, busy 200 ms inside the code",
         [](KeyScript& s) {
             const int last = s.scan(0, "POT-LOOSE", 50);
             s.enter(last + 50);
             s.busy(170, 200);
             return last + 50;
         },
         "POT-LOOSE", nullptr},
        {"25 ms a key, busy 100 ms before Return",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 25, true);
             s.enter(last + 25);
             s.busy(last + 1, 100);
             return last + 25;
         },
         "6281000500017", nullptr},
        {"3 ms a key, no Return, busy 50 ms inside the code",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 3);
             s.busy(10, 50);
             return last;
         },
         "6281000500017", nullptr},
        // The till stopped inside the code or before its Return, the keys
        // made meanwhile still with the window system as it goes on.
        {"40 ms a key, Return, stopped 100 ms after the 2nd key",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 40);
             s.enter(last + 40);
             s.stop(45, 100, 5);
             return last + 40;
         },
         "6281000500017", nullptr},
        {"capitals at 30 ms, Return, stopped 200 ms after the 4th key",
         [](KeyScript& s) {
             const int last = s.scan(0, "POT-LOOSE", 30);
             s.enter(last + 30);
             s.stop(95, 200, 20);
             return last + 30;
         },
         "POT-LOOSE", nullptr},
        {"25 ms a key, no Return, stopped 200 ms after the 3rd key",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 25);
             s.stop(52, 200, 2);
             return last;
         },
         "6281000500017", nullptr},
        {"a short code at 30 ms, no Return, stopped 100 ms after the 2nd key",
         [](KeyScript& s) {
             const int last = s.scan(0, "74250", 30);
             s.stop(31, 100, 10);
             return last;
         },
         "74250", nullptr},
        {"40 ms a key, Return, stopped 1 s after the 3rd key",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 40);
             s.enter(last + 40);
             s.stop(81, 1000, 5);
             return last + 40;
         },
         "6281000500017", nullptr},
        {"20 ms a key, no Return, stopped 1 s after the 4th key",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 20);
             s.stop(61, 1000, 15);
             return last;
         },
         "6281000500017", nullptr},
        {"uneven 50 ms, gaps to 70, late keys, Return, stopped 200 ms inside",
         [&](KeyScript& s) {
             s.stop(120, 200, 10);
             return s.scanUneven(0, barcode, 50, 70, 20, true, 808);
         },
         "6281000500017", nullptr},
        {"a short code at 50 ms, stopped 100 ms before Return",
         [](KeyScript& s) {
             const int last = s.scan(0, "7425", 50);
             s.enter(last + 50);
             s.stop(last + 10, 100, 5);
             return last + 50;
         },
         "7425", nullptr},
        {"30 ms a key, stopped 200 ms before Return",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 30);
             s.enter(last + 30);
             s.stop(last + 20, 200, 20);
             return last + 30;
         },
         "6281000500017", nullptr},
        {"45 ms a key, stopped 1 s before Return",
         [&](KeyScript& s) {
             const int last = s.scan(0, barcode, 45);
             s.enter(last + 45);
             s.stop(last + 1, 1000, 5);
             return last + 45;
         },
         "6281000500017", nullptr},
        {"a person, two rolled pairs in a row",
         [](KeyScript& s) {
             for (const auto& [at, c] : {std::pair{0, '1'}, std::pair{120, '2'}, std::pair{130, '3'},
                                         std::pair{145, '4'}, std::pair{395, '5'}, std::pair{475, '6'}})
                 s.type(at, std::string(1, c), 1);
             return 475;
         },
         nullptr, "123456"},
        {"a person, busy 200 ms among the keys",
         [](KeyScript& s) {
             const int last = s.type(0, "2468", 120);
             s.busy(121, 200);
             return last;
         },
         nullptr, "2468"},
        {"a person, stopped 200 ms among the keys",
         [](KeyScript& s) {
             const int last = s.type(0, "1357", 130);
             s.stop(131, 200, 5);
             return last;
         },
         nullptr, "1357"},
        {"a held key", [](KeyScript& s) { return s.hold(0, '0', 8, 33); }, nullptr, "000000000"},
        {"a person, Shift before capitals",
         [](KeyScript& s) {
             for (const auto& [at, c] :
                  {std::pair{0, '^'}, std::pair{40, 'M'}, std::pair{200, 'i'}, std::pair{300, 'l'},
                   std::pair{420, 'k'}, std::pair{600, ' '}, std::pair{720, '^'}, std::pair{760, 'B'},
                   std::pair{900, 'o'}, std::pair{1000, 'x'}}) {
                 if (c == '^')
                     s.key(at, Qt::Key_Shift);
                 else
                     s.type(at, std::string(1, c), 1);
             }
             return 1000;
         },
         nullptr, "Milk Box"},
        // Uneven scanners, every key stamped when it was made and handed on
        // up to 20 ms late, the key after a 70 ms gap the latest.
        {"uneven 50 ms, gaps to 70, late keys, no Return",
         [&](KeyScript& s) { return s.scanUneven(0, barcode, 50, 70, 20, false, 801); }, "6281000500017",
         nullptr},
        {"uneven 50 ms, capitals, gaps to 70, late keys, Return",
         [](KeyScript& s) { return s.scanUneven(0, "POT-LOOSE", 50, 70, 20, true, 802); }, "POT-LOOSE",
         nullptr},
        {"uneven 35 ms, capitals, gaps to 70, late keys, no Return",
         [](KeyScript& s) { return s.scanUneven(0, "POT-LOOSE", 35, 70, 20, false, 803); }, "POT-LOOSE",
         nullptr},
        {"uneven 3 ms, gaps to 70, late keys, Return",
         [&](KeyScript& s) { return s.scanUneven(0, barcode, 3, 70, 20, true, 804); }, "6281000500017",
         nullptr},
        {"uneven 20 ms, gaps to 70, late keys, Return, busy 100 ms inside",
         [&](KeyScript& s) {
             s.busy(90, 100);
             return s.scanUneven(0, barcode, 20, 70, 20, true, 805);
         },
         "6281000500017", nullptr},
        {"a short code, gaps 46 to 70, late keys, Return",
         [](KeyScript& s) { return s.scanUneven(0, "7425", 58, 70, 20, true, 806); }, "7425", nullptr},
        {"a short code, uneven 30 ms, gaps to 40, late keys, no Return",
         [](KeyScript& s) { return s.scanUneven(0, "74250", 30, 40, 20, false, 807); }, "74250", nullptr},
    };
    for (const Field field :
         {Field::search, Field::discount, Field::charge, Field::dialogAmount, Field::untouchedOffer}) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(std::string(fieldName(field)) + ", " + script.name);
            Opened at = openAt(field);
            ASSERT_TRUE(at.target);

            KeyScript keys;
            const int last = script.keys(keys);
            keys.play(*m_timers, last + 300);
            settle();
            m_timers->advance(300);
            settle();

            if (script.code) {
                expectTaken(at, field, {script.code});
            } else {
                EXPECT_EQ(added(at.screen), at.cart);
                EXPECT_EQ(at.target->text(), at.before + script.typed);
                if (at.dialog)
                    EXPECT_TRUE(at.dialog->isVisible());
            }
            close(at);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HomeScreenOneRule, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

class HomeScreenCodesInARow : public HomeScreenOneRule {
protected:
    void twoCodesWithoutReturn(Field field);
};

// Two codes from a scanner that sends no Return, the second begun 80 to
// 200 ms after the first's last key by their stamps (past the rule's gap,
// at 80 ms before the first one's end is due): each is rung up once, in
// order (in a dialog refused and named, in order), and the field keeps
// what the cashier typed. The till on time, its waits 5-20 ms late, or
// stopped 150 ms to 1 s across the gap with the second code's keys made
// meanwhile and read only after it goes on. The second code begins with a
// digit, or with the Shift of a capital.
void HomeScreenCodesInARow::twoCodesWithoutReturn(Field field) {
    struct Till {
        const char* name;
        bool late;
        int stopMs; // none when 0
    };
    const Till tills[] = {{"on time", false, 0},
                          {"waits 5-20 ms late", true, 0},
                          {"stopped 150 ms across the gap", false, 150},
                          {"stopped 300 ms across the gap", false, 300},
                          {"stopped 1 s across the gap", false, 1000}};
    const std::pair<std::string, std::string> pairs[] = {{"POT-LOOSE", "6281000500017"},
                                                         {"6281000500017", "POT-LOOSE"}};
    for (const Till& till : tills) {
        for (const int apartMs : {80, 100, 150, 200}) {
            for (const auto& [first, second] : pairs) {
                SCOPED_TRACE(std::string(fieldName(field)) + ", till " + till.name + ", " + first + " then " +
                             second + " " + std::to_string(apartMs) + " ms apart");
                Opened at = openAt(field);
                ASSERT_TRUE(at.target);

                KeyScript keys;
                const int firstEnds = keys.scan(0, first, 15);
                const int last = keys.scan(firstEnds + apartMs, second, 15);
                if (till.stopMs > 0)
                    keys.stop(firstEnds + 5, till.stopMs, 10);
                if (till.late)
                    m_timers->late(std::pair{5, 20}, static_cast<unsigned>(apartMs));
                keys.play(*m_timers, last + 300);
                settle();
                m_timers->advance(1500);
                settle();
                m_timers->late(std::nullopt);
                expectTaken(at, field, {first, second});
                close(at);
            }
        }
    }
}

// One test a field, so that each keeps within its time on a busy machine.
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInTheSearchBox) {
    twoCodesWithoutReturn(Field::search);
}
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInTheDiscount) {
    twoCodesWithoutReturn(Field::discount);
}
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInTheCharge) {
    twoCodesWithoutReturn(Field::charge);
}
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInThePaymentDialog) {
    twoCodesWithoutReturn(Field::dialogAmount);
}
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInOpenRegister) {
    twoCodesWithoutReturn(Field::openRegister);
}
TEST_P(HomeScreenCodesInARow, TwoCodesWithoutReturnAreTwoCodesInTheUntouchedOffer) {
    twoCodesWithoutReturn(Field::untouchedOffer);
}

// A person's Enter or key after a code from a scanner that sends no
// Return, made past the rule's gap, whether the code's end came first or
// not (the till stopped across the gap), its look-up answered at once or
// late: the code is rung up once, and the person's key is typed after it,
// into the field or the search box.
TEST_P(HomeScreenCodesInARow, APersonsKeyAfterACodeWithoutReturnLeavesItOneCode) {
    for (const Field field : {Field::search, Field::discount}) {
        for (const int stopMs : {0, 300}) {
            for (const int apartMs : {80, 150}) {
                for (const auto& [enter, readsLate] : {std::pair{true, false}, std::pair{true, true},
                                                       std::pair{false, false}, std::pair{false, true}}) {
                    SCOPED_TRACE(std::string(fieldName(field)) + (enter ? ", Enter " : ", a 7 ") +
                                 std::to_string(apartMs) + " ms after, stopped " + std::to_string(stopMs) +
                                 " ms" + (readsLate ? ", reads late" : ""));
                    Opened at = openAt(field);
                    ASSERT_TRUE(at.target);
                    std::vector<long long> rungUp = at.cart;
                    rungUp.push_back(ringOf("6281000500017"));
                    KeyScript keys;
                    const int last = keys.scan(0, "6281000500017", 15);
                    if (enter)
                        keys.enter(last + apartMs);
                    else
                        keys.type(last + apartMs, "7", 1);
                    if (stopMs > 0)
                        keys.stop(last + 5, stopMs, 10);
                    m_reads->holding = readsLate;
                    keys.play(*m_timers, last + apartMs + 300);
                    m_reads->holding = false;
                    settle();
                    m_timers->advance(1500);
                    settle();
                    EXPECT_EQ(added(at.screen), rungUp);
                    EXPECT_EQ(rungUpTimes(at.screen, {"6281000500017"}), std::vector<double>{1});
                    EXPECT_EQ(at.target->text(),
                              (field == Field::search ? "" : at.before) + (enter ? "" : "7"));
                    close(at);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HomeScreenCodesInARow, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

// A click or a tap made while a field holds the keys of a code without
// Return (before the rule's gap has passed after its last key, or past it
// while the code's end is not yet due) acts only after the code is decided:
// the code is rung up once (in a dialog refused and named), the field it
// was scanned into keeps what it held, and then the click acts on what was
// clicked. A checkout the click starts waits for the code's look-up, so the
// sale it ends holds the item. A person's keys stay typed where they were
// typed, before the click moves the cursor.
class HomeScreenClickAfterACode : public HomeScreenOneRule {
protected:
    void SetUp() override {
        HomeScreenOneRule::SetUp();
        // Priced above the discount the cashier typed: "Pay Now" takes the sale.
        for (VariationModel& variation : m_reads->variations)
            if (variation.variationId == ringOf("6281000500017"))
                variation.spIncTax = "20.00";
    }
    enum class Click { charge, discount, field, search, card, payNow, cardMethod };
    static std::string clickName(Click click) {
        const char* names[] = {
            "the charge",     "the discount", "the field holding the code", "the search box",
            "a product card", "\"Pay Now\"",  "the dialog's card method"};
        return names[static_cast<int>(click)];
    }
    // What the click is on, looked for when it is made. The card is one the
    // grid shows then: while the search box holds the code, the code's own.
    static QWidget* clicked(const Opened& at, Click click) {
        switch (click) {
        case Click::charge:
            return at.screen->findChild<QLineEdit*>("Charge");
        case Click::discount:
            return at.screen->findChild<QLineEdit*>("Discount");
        case Click::field:
            return at.target;
        case Click::search:
            return at.search;
        case Click::card:
            return at.screen->findChild<QWidget*>(
                at.search->text() == "6281000500017" ? "Rule item 6281000500017" : "Coffee");
        case Click::payNow:
            return at.screen->findChild<QWidget*>("paid");
        case Click::cardMethod:
            return at.dialog ? at.dialog->findChild<QWidget*>("card") : nullptr;
        }
        return nullptr;
    }
    static bool isField(Click click) {
        return click == Click::charge || click == Click::discount || click == Click::field ||
               click == Click::search;
    }
    static double quantityOf(HomeScreen* screen, long long variationId) {
        double quantity = 0;
        for (const Json& line : screen->state().cart())
            if (line["variationId"].get<long long>() == variationId)
                quantity += line["quantity"].get<double>();
        return quantity;
    }
    std::vector<std::string> messagesSince(const Opened& at) const {
        const std::vector<std::string> told = messages();
        return {told.begin() + static_cast<long>(std::min(at.messagesBefore, told.size())), told.end()};
    }
    // The code was taken once and nothing else came of its keys: rung up
    // (the field keeping what the cashier typed, the box emptied), or in a
    // dialog refused and named, its field as it was.
    // A card tapped adds one more of its product: the code's own (tapped
    // while the box held the code), or "Coffee", the sale's two of 11.
    void expectCodeTakenOnce(const Opened& at, Field field, const std::string& code,
                             const QString& cardTapped) {
        if (isDialog(field)) {
            EXPECT_EQ(messagesSince(at), std::vector<std::string>{DialogKeys::refusal(code)});
            EXPECT_EQ(at.target->text(), at.before);
            EXPECT_EQ(added(at.screen), at.cart);
            EXPECT_TRUE(at.dialog && at.dialog->isVisible());
            return;
        }
        EXPECT_EQ(messagesSince(at), std::vector<std::string>{}) << m_shell.allMessages();
        std::vector<long long> rungUp = at.cart;
        rungUp.push_back(ringOf(code));
        EXPECT_EQ(added(at.screen), rungUp);
        EXPECT_EQ(quantityOf(at.screen, ringOf(code)),
                  cardTapped == "Rule item " + QString::fromStdString(code) ? 2.0 : 1.0);
        EXPECT_EQ(quantityOf(at.screen, 11), cardTapped == "Coffee" ? 3.0 : 2.0);
        EXPECT_TRUE(at.search->text().isEmpty()) << at.search->text().toStdString();
        if (field == Field::discount || field == Field::charge) {
            EXPECT_EQ(at.target->text(), "5");
        }
    }
    // The click acted on what it was made on.
    void expectClickActed(const Opened& at, Click click, const std::string& code) {
        if (isField(click)) {
            QWidget* on = clicked(at, click);
            EXPECT_EQ(QApplication::focusWidget(), on) << name(QApplication::focusWidget());
        } else if (click == Click::payNow) {
            auto* paying = shown<FinalPaidModal>();
            ASSERT_TRUE(paying && paying != at.dialog);
            std::vector<long long> sold;
            for (const Json& line : paying->state().payment().sale().cart)
                sold.push_back(line["variationId"].get<long long>());
            EXPECT_EQ(sold, (std::vector<long long>{11, ringOf(code)}));
        } else if (click == Click::cardMethod) {
            auto* paying = qobject_cast<FinalPaidModal*>(at.dialog.data());
            ASSERT_TRUE(paying);
            EXPECT_EQ(paying->state().payment().method(), PaymentDialog::card);
        }
    }
    void closeAll(Opened& at) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<FinalPaidModal*>(w); dialog && dialog != at.dialog)
                delete dialog;
        close(at);
    }
    void play(KeyScript& keys, int untilMs) {
        keys.play(*m_timers, untilMs);
        m_reads->holding = false;
        settle();
        m_timers->advance(1500);
        settle();
    }
};

// A code without Return, then a click 10 to 300 ms after its last key (by
// their stamps), the till on time or busy 200 ms across the gap. From a
// card's or "Pay Now"'s click on, the reads wait until the click has acted,
// as the store's answers come after it: the code's look-up is under way.
TEST_P(HomeScreenClickAfterACode, AClickActsOnceTheCodeIsDecided) {
    const std::string code = "6281000500017";
    const std::vector<std::pair<Field, std::vector<Click>>> cases = {
        {Field::discount, {Click::charge, Click::field, Click::search, Click::card, Click::payNow}},
        {Field::charge, {Click::field, Click::discount, Click::search, Click::card, Click::payNow}},
        {Field::search, {Click::charge, Click::field, Click::card, Click::payNow}},
        {Field::dialogAmount, {Click::field, Click::cardMethod}}};
    for (const auto& [field, clicks] : cases) {
        for (const Click click : clicks) {
            for (const int afterMs : {10, 40, 70, 90, 150, 300}) {
                for (const bool busy : {false, true}) {
                    SCOPED_TRACE(std::string(fieldName(field)) + ", a click on " + clickName(click) + " " +
                                 std::to_string(afterMs) + " ms after the code" +
                                 (busy ? ", the till busy across the gap" : ""));
                    Opened at = openAt(field);
                    ASSERT_TRUE(at.target);
                    KeyScript keys;
                    const int last = keys.scan(0, code, 15);
                    QString clickedOn;
                    keys.click(last + afterMs, [this, &at, &clickedOn, click = click] {
                        m_reads->holding = click == Click::card || click == Click::payNow;
                        QWidget* on = clicked(at, click);
                        clickedOn = on ? on->objectName() : QString();
                        return on;
                    });
                    if (busy)
                        keys.busy(last + 5, 200);
                    play(keys, last + afterMs + 300);
                    expectCodeTakenOnce(at, field, code, click == Click::card ? clickedOn : QString());
                    expectClickActed(at, click, code);
                    closeAll(at);
                }
            }
        }
    }
}

// A click stamped between two keys of a code, its rest 3 to 40 ms after
// the click: the code is one code, rung up whole, and nothing else.
TEST_P(HomeScreenClickAfterACode, AClickBetweenTwoKeysOfACodeSplitsNothing) {
    const std::string code = "6281000500017";
    for (const Field field : {Field::discount, Field::charge, Field::search, Field::dialogAmount}) {
        for (const auto& [paceMs, clickMs] :
             {std::pair{45, 5}, std::pair{45, 25}, std::pair{45, 42}, std::pair{15, 5}, std::pair{15, 12}}) {
            const Click click = isDialog(field) ? Click::field : Click::charge;
            SCOPED_TRACE(std::string(fieldName(field)) + ", " + std::to_string(paceMs) +
                         " ms a key, a click " + std::to_string(clickMs) + " ms after the 5th");
            Opened at = openAt(field);
            ASSERT_TRUE(at.target);
            KeyScript keys;
            const int last = keys.scan(0, code, paceMs);
            keys.click(4 * paceMs + clickMs, [&at, click] { return clicked(at, click); });
            play(keys, last + 300);
            expectCodeTakenOnce(at, field, code, {});
            expectClickActed(at, click, code);
            closeAll(at);
        }
    }
}

// A double click on the charge that holds a code, its first click 10 or 40
// ms after the code's last key: the code is rung up, and the double click
// selects the field's word as the cashier left it.
TEST_P(HomeScreenClickAfterACode, ADoubleClickWaitsAsAClickDoes) {
    const std::string code = "6281000500017";
    for (const Field field : {Field::charge}) {
        for (const int afterMs : {10, 40}) {
            SCOPED_TRACE(std::string(fieldName(field)) + ", a double click " + std::to_string(afterMs) +
                         " ms after the code");
            Opened at = openAt(field);
            ASSERT_TRUE(at.target);
            // On the text, where a double click selects the word.
            at.target->setCursorPosition(0);
            const QPoint onText =
                at.target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(3, 0);
            KeyScript keys;
            const int last = keys.scan(0, code, 15);
            keys.click(
                last + afterMs, [&at] { return at.target; }, onText);
            keys.click(
                last + afterMs + 100, [&at] { return at.target; }, onText);
            play(keys, last + afterMs + 400);
            expectCodeTakenOnce(at, field, code, {});
            EXPECT_EQ(QApplication::focusWidget(), at.target) << name(QApplication::focusWidget());
            EXPECT_FALSE(at.target->text().isEmpty());
            EXPECT_EQ(at.target->selectedText(), at.target->text());
            closeAll(at);
        }
    }
}

// A person's keys, then a click at the start of the same field 10 to 90 ms
// after the last: the keys are typed where the cursor was, and then the
// click moves it.
TEST_P(HomeScreenClickAfterACode, APersonsKeysThenAClickAreTypedBeforeTheCursorMoves) {
    for (const Field field : {Field::discount, Field::charge, Field::search, Field::dialogAmount}) {
        for (const int afterMs : {10, 40, 70, 90}) {
            SCOPED_TRACE(std::string(fieldName(field)) + ", a click " + std::to_string(afterMs) +
                         " ms after a person's keys");
            Opened at = openAt(field);
            ASSERT_TRUE(at.target);
            at.target->end(false);
            // Letters in the box: a text that finds a product, never offered.
            const std::string typed = field == Field::search ? "co" : "12";
            KeyScript keys;
            const int last = keys.type(0, typed, 150);
            keys.click(
                last + afterMs, [&at] { return at.target; }, QPoint(2, at.target->height() / 2));
            play(keys, last + afterMs + 300);
            EXPECT_EQ(at.target->text(), at.before + QString::fromStdString(typed));
            EXPECT_EQ(at.target->cursorPosition(), 0);
            EXPECT_EQ(QApplication::focusWidget(), at.target) << name(QApplication::focusWidget());
            EXPECT_EQ(added(at.screen), at.cart);
            closeAll(at);
        }
    }
}

// A press on a product card made while the code's keys were still to be
// decided acts on the product the card showed then, though deciding the
// code (its look-up, the search text cleared, the first products shown
// again) filled the grid anew before the press acted: the card's place
// shows another product by then, or the card is gone (the code's last key,
// handed on 20 ms late, came after the press and left one card of two). The
// product tapped is added once, the code's once, nothing else; one no card
// shows any more is added as its card adds it. A person lets the button go
// 60 ms after it went down, when the press may have acted already; or the
// code's look-up answers only after the press acted, before its release.
TEST_P(HomeScreenClickAfterACode, AHeldPressOnACardActsOnTheProductItShowed) {
    const std::string code = "6281000500017";
    const std::string codes = "Rule item " + code;
    const std::string twelves = "Rule item 628100050001"; // found by the code's first 12 keys
    const std::vector<int> delays = {10, 40, 70, 90};
    enum class Then { elsewhere, gone };
    struct Case {
        const char* name;
        Field field;
        std::string tapped;
        long long adds; // what a tap on it adds
        Then then;
        std::vector<int> afterMs;
        bool crowded = false; // 25 products first: the first products shown leave the rule's out
        int lastLateMs = 0;   // the code's last key handed on that late
        int downMs = 0;       // the button let go that long after it went down, 0: at once
        int readsWaitMs = -1; // the reads wait from the press until that long after it
    };
    const std::vector<Case> cases = {
        {"its place shows another product", Field::search, codes, 921, Then::elsewhere, delays},
        {"no card shows it", Field::search, codes, 921, Then::elsewhere, delays, true},
        {"the button let go later", Field::search, codes, 921, Then::elsewhere, delays, false, 0, 60},
        {"the look-up answers before the release", Field::search, codes, 921, Then::elsewhere, delays, false,
         0, 200, 150},
        {"the card gone", Field::search, codes, 921, Then::gone, {10}, false, 20},
        {"the card gone, no card shows it", Field::search, codes, 921, Then::gone, {10}, true, 20},
        {"the other card's place shows another", Field::search, twelves, 9601, Then::elsewhere, {10}, false,
         20},
        {"the code in the discount, the button let go later", Field::discount, "Coffee", 11, Then::elsewhere,
         delays, false, 0, 60},
    };
    for (const Case& c : cases) {
        for (const int afterMs : c.afterMs) {
            SCOPED_TRACE(std::string(c.name) + ", " + fieldName(c.field) + ", a press on \"" + c.tapped +
                         "\" " + std::to_string(afterMs) + " ms after the code");
            const std::vector<ProductModel> products = m_reads->products;
            const std::vector<VariationModel> variations = m_reads->variations;
            const auto addProduct = [this](long long id, const std::string& name, const std::string& sku,
                                           size_t at) {
                ProductModel product;
                product.id = id;
                product.name = name;
                product.type = "single";
                product.sku = sku;
                product.unitId = 1;
                m_reads->products.insert(m_reads->products.begin() + static_cast<long>(at), product);
                VariationModel variation;
                variation.productId = id;
                variation.variationId = id * 10 + 1;
                variation.spIncTax = "3.00";
                m_reads->variations.push_back(variation);
            };
            addProduct(960, twelves, "628100050001", m_reads->products.size());
            for (int i = 0; c.crowded && i < 25; ++i)
                addProduct(970 + i, "Shelf item " + std::string(1, char('a' + i)), "SHELF", 4);
            Opened at = openAt(c.field);
            ASSERT_TRUE(at.target);
            KeyScript keys;
            const int last = keys.scan(0, code.substr(0, code.size() - 1), 15) + 15;
            keys.key(last, StampedKeys::keyOf(QChar(code.back())), QString(QChar(code.back())),
                     last + c.lastLateMs);
            QPointer<QWidget> pressed;
            bool onCard = false;
            const auto press = [&] {
                pressed = at.screen->findChild<QWidget*>(QString::fromStdString(c.tapped));
                onCard = pressed;
                m_reads->holding = c.readsWaitMs >= 0;
                return pressed.data();
            };
            if (c.downMs)
                keys.clickHeld(last + afterMs, press, c.downMs);
            else
                keys.click(last + afterMs, press);
            if (c.readsWaitMs >= 0)
                keys.then(last + afterMs + c.readsWaitMs, [this] {
                    m_reads->holding = false;
                    m_reads->drain();
                });
            play(keys, last + afterMs + c.downMs + 300);
            ASSERT_TRUE(onCard);
            if (c.then == Then::gone)
                EXPECT_FALSE(pressed);
            else if (c.field == Field::search)
                EXPECT_TRUE(pressed && pressed->objectName() != QString::fromStdString(c.tapped));
            const bool another = c.adds != 921 && c.adds != 11;
            std::vector<long long> lines = at.cart;
            lines.push_back(921);
            if (another)
                lines.push_back(c.adds);
            EXPECT_EQ(added(at.screen), lines);
            EXPECT_EQ(quantityOf(at.screen, 921), c.adds == 921 ? 2.0 : 1.0);
            EXPECT_EQ(quantityOf(at.screen, 11), c.adds == 11 ? 3.0 : 2.0);
            if (another) {
                EXPECT_EQ(quantityOf(at.screen, c.adds), 1.0);
            }
            EXPECT_EQ(messagesSince(at), std::vector<std::string>{}) << m_shell.allMessages();
            EXPECT_TRUE(at.search->text().isEmpty()) << at.search->text().toStdString();
            closeAll(at);
            m_reads->products = products;
            m_reads->variations = variations;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HomeScreenClickAfterACode, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

// A field that holds keys shows a person's key once no key made within the
// rule's gap can still come: ScanRun::endMs after the key was made, never
// past 100 ms; the search box holds none. A code from a scanner with no
// Return is rung up within 150 ms of its last key. Timed on the program's
// own timers.
TEST_P(HomeScreenOneRule, APersonsKeyWaitsNoLongerThanTheRuleNeeds) {
    static_assert(ScanRun::endMs <= 100);
    HomeScreen* screen = openSale("2", 1);
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    // Ms from a person's key, stamped as it is made, until it shows.
    const auto shownAfter = [&](QLineEdit* field) {
        const QString before = field->text();
        StampedKeys::type(field, QChar('3'), StampedKeys::stampNow());
        for (int ms = 0; ms <= 300; ++ms) {
            settle();
            if (field->text() == before + "3")
                return ms;
            m_timers->advance(1);
        }
        return -1;
    };
    // The items rung up so far.
    const auto items = [&] {
        double quantity = 0;
        for (const Json& line : screen->state().cart())
            quantity += line["quantity"].get<double>();
        return quantity;
    };
    // Ms from a 3 ms scanner's last key, with no Return, until it is rung up.
    const auto rungUpAfter = [&] {
        const double before = items();
        KeyScript keys;
        const int last = keys.scan(0, "6281000500017", 3);
        keys.play(*m_timers, last);
        for (int ms = 0; ms <= 1000; ++ms) {
            settle();
            if (items() > before)
                return ms;
            m_timers->advance(1);
        }
        return -1;
    };
    EXPECT_EQ(shownAfter(search), 0);
    m_timers->advance(1500);
    search->clear();
    settle();
    const int fromSearch = rungUpAfter();
    EXPECT_GE(fromSearch, ScanRun::endMs);
    EXPECT_LE(fromSearch, 150);
    for (const char* name : {"Discount", "Charge"}) {
        SCOPED_TRACE(name);
        auto* field = child<QLineEdit>(screen, name);
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        m_timers->advance(300);
        EXPECT_EQ(shownAfter(field), ScanRun::endMs);
        m_timers->advance(300);
        const QString typed = field->text();
        const int fromAmount = rungUpAfter();
        EXPECT_GE(fromAmount, ScanRun::endMs);
        EXPECT_LE(fromAmount, 150);
        EXPECT_EQ(field->text(), typed);
    }
    press(screen, "paid");
    QPointer<QDialog> dialog = shown<FinalPaidModal>();
    ASSERT_TRUE(dialog);
    settleFocus();
    auto* amount = dialog->findChild<QLineEdit*>("AmountField");
    ASSERT_EQ(QApplication::focusWidget(), amount) << name(QApplication::focusWidget());
    amount->clear();
    EXPECT_EQ(shownAfter(amount), ScanRun::endMs);
    delete dialog;
    delete screen;
}

// A code the offer passes on replaces a person's text left unended in the
// search box, as a burst typed there does: nothing glues before it.
TEST_P(HomeScreenOneRule, AScanThroughTheOfferReplacesAPersonsUnendedText) {
    HomeScreen* screen = openSale("2", 1);
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    keysAtPace("milkk", 150, false);
    m_timers->advance(1300);
    settle();
    QPointer<QDialog> dialog = screen->productPane()->grid()->addProductDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    settleFocus();
    const std::vector<long long> cart = added(screen);
    KeyScript keys;
    const int last = keys.scan(0, "6281000500017", 45);
    keys.enter(last + 45);
    keys.play(*m_timers, last + 400);
    settle();
    m_timers->advance(300);
    settle();
    std::vector<long long> rungUp = cart;
    rungUp.push_back(921);
    EXPECT_EQ(added(screen), rungUp);
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_TRUE(search->text().isEmpty()) << search->text().toStdString();
    delete screen;
}

// The offer closes on a code while the window system still addresses keys
// to its window: the next code's, made before the sales window had the
// keyboard, reach the closed offer's name field before the sales window's
// activation is handled (the till busy meanwhile, so they come in one pass).
// They are the sale's: both codes are rung up once, in order, nothing stays
// in the search box, nothing is offered and nothing named. Once the sales
// window has the keyboard the closed offer's window is gone.
TEST_P(HomeScreenOneRule, KeysAddressedToTheClosedOfferAreTheSales) {
    struct Case {
        const char* name;
        bool enter;   // each code ended by Return
        int apartMs;  // from the first code's last key (or Return) to the second's first
        int busyAtMs; // the till busy from then,
        int busyMs;   // for so long; 0: to the second code's end
    };
    const std::string first = "6281000500017";
    const std::string second = "74250";
    for (const Case& c : {Case{"Return, busy from the first code's Return", true, 100, 195, 0},
                          Case{"no Return, 80 ms apart, busy across the gap", false, 80, 185, 0},
                          Case{"no Return, 200 ms apart, busy across the gap", false, 200, 185, 0},
                          Case{"no Return, the end 5 ms late, the next key 3 ms after it", false, 98, 270, 10}}) {
        SCOPED_TRACE(c.name);
        Opened at = openAt(Field::untouchedOffer);
        ASSERT_TRUE(at.target);
        KeyScript keys;
        int last = keys.scan(0, first, 15);
        if (c.enter)
            keys.enter(last += 15);
        last = keys.scan(last + c.apartMs, second, 15);
        if (c.enter)
            keys.enter(last += 15);
        keys.busy(c.busyAtMs, c.busyMs ? c.busyMs : last + 1 - c.busyAtMs);
        keys.play(*m_timers, last + 300);
        settle();
        m_timers->advance(1500);
        settle();
        expectTaken(at, Field::untouchedOffer, {first, second});
        EXPECT_FALSE(at.screen->productPane()->grid()->addProductDialog());
        EXPECT_TRUE(at.screen->findChildren<AddProductModalWidget*>().isEmpty());
        EXPECT_EQ(keysAway(at.screen, at.search), "");
        close(at);
    }
}

// A scan after a person's unended text in the search box replaces it, and
// the console names the text it replaced, not the two joined.
TEST_P(HomeScreenOneRule, AScanAfterAPersonsUnendedTextNamesWhatItReplaced) {
    HomeScreen* screen = openSale("2", 1);
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    const LogCapture log;
    keysAtPace("milkk", 150, false);
    keysAtPace("6281000500017", 3, true);
    EXPECT_EQ(added(screen), (std::vector<long long>{11, 921}));
    EXPECT_TRUE(search->text().isEmpty()) << search->text().toStdString();
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with("⌨ A scanned code replaced the text typed before it: milkk");
    })) << log.all();
    delete screen;
}

// A tap on the sales screen that is not on a field leaves the keyboard in
// the search box: after a tap on a card, a line's button or an empty part of
// any of the screen's scrolling panes (the grid, the categories, the cart,
// the payment panel), the next scan is rung up and never lost.
TEST_P(HomeScreenOneRule, ATapOutsideAFieldLeavesTheKeyboardInTheSearchBox) {
    HomeScreen* screen = openSale("2", 1);
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    ASSERT_EQ(keysAway(screen, search), "");
    struct Tap {
        std::string what;
        QWidget* widget;
        QPoint at;
    };
    std::vector<Tap> taps;
    if (auto* card = screen->productPane()->findChild<QLabel*>("CardName"))
        taps.push_back({"a product card", card->parentWidget(), card->parentWidget()->rect().center()});
    if (auto* plus = screen->findChild<QPushButton*>("Plus"))
        taps.push_back({"a line's +", plus, plus->rect().center()});
    for (QScrollArea* pane : screen->findChildren<QScrollArea*>()) {
        if (!pane->isVisible())
            continue;
        // The lowest point of the pane, at its right, where no field lies.
        QWidget* viewport = pane->viewport();
        for (int y = viewport->height() - 4; y > 0; y -= 6) {
            const QPoint at(viewport->width() - 4, y);
            QWidget* under = viewport->childAt(at);
            QWidget* target = under ? under : viewport;
            if (target->focusPolicy() & Qt::ClickFocus)
                continue;
            taps.push_back({"the empty part of " + name(pane) + " under " + name(target), target,
                            target->mapFrom(viewport, at)});
            break;
        }
    }
    ASSERT_GE(taps.size(), 5u) << "a card, a line's +, and the grid, the cart and the payment panel";
    // A product scanned again adds to its line.
    const auto quantityOf = [](HomeScreen* screen, long long variationId) {
        double quantity = 0;
        for (const Json& line : screen->state().cart())
            if (line["variationId"].get<long long>() == variationId)
                quantity += line["quantity"].get<double>();
        return quantity;
    };
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.what);
        m_timers->advance(250); // past a button's press guard
        QTest::mouseClick(tap.widget, Qt::LeftButton, Qt::NoModifier, tap.at);
        settle();
        EXPECT_EQ(keysAway(screen, search), "");
        const double before = quantityOf(screen, 921);
        keysAtPace("6281000500017", 3, true);
        EXPECT_EQ(quantityOf(screen, 921), before + 1);
        EXPECT_TRUE(search->text().isEmpty()) << search->text().toStdString();
    }
    delete screen;
}

// The sale's buttons leave the keyboard where it was: after a "Clear", or a
// "Pay Now" or "Place Order" refused on an empty sale, the next scan is rung
// up, never typed into the button.
TEST_P(HomeScreenOneRule, TheSalesButtonsLeaveTheKeyboardInTheSearchBox) {
    for (const char* button : {"Clear", "paid", "placeOrder"}) {
        SCOPED_TRACE(button);
        HomeScreen* screen = open(
            Json{{"products", Json::array()}, {"types_of_service_id", "2"}, {"contact_id", 1}}, GetParam());
        screen->state().session().setCheckoutRoutine(m_checkout.routine());
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        ASSERT_EQ(keysAway(screen, search), "");
        press(screen, button);
        EXPECT_EQ(keysAway(screen, search), "");
        keysAtPace("6281000500017", 3, true);
        double quantity = 0;
        for (const Json& line : screen->state().cart())
            if (line["variationId"].get<long long>() == 921)
                quantity += line["quantity"].get<double>();
        EXPECT_EQ(quantity, 1);
        EXPECT_TRUE(search->text().isEmpty()) << search->text().toStdString();
        delete screen;
    }
}

// The product grid in windows of many sizes: groups of products that one
// search text each finds, 0 to 25 of them, so every count of rows meets
// every height, with the vertical scroll bar needed or not.
class HomeScreenGridTest : public ShellTest {
protected:
    static constexpr int counts[] = {0, 1, 4, 5, 8, 9, 11, 12, 13, 17, 25};
    // A search's grid body may be resized this often before it counts as
    // recursing: past it the resize is swallowed, so the test fails instead
    // of overflowing the stack.
    static constexpr int runawayResizes = 50;

    // Counts the body's resizes; past the runaway limit it stops them
    // reaching the scroll area.
    class ResizeGuard : public QObject {
    public:
        explicit ResizeGuard(QWidget* body) { body->installEventFilter(this); }
        int resizes = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::Resize)
                return false;
            return ++resizes > runawayResizes;
        }
    };

    static std::string textFinding(int count) {
        if (count == 0)
            return "zzz";
        return count == 11 ? "0028" : "q" + std::to_string(count) + "x";
    }
    void SetUp() override {
        ShellTest::SetUp();
        long long id = 1000;
        for (const int count : counts)
            for (int i = 0; i < count; ++i) {
                ProductModel product;
                product.id = ++id;
                product.name = "Tin " + textFinding(count) + "-" + std::to_string(i);
                product.sku = "G" + std::to_string(id);
                product.unitId = 1;
                m_reads->products.push_back(product);
            }
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }
    HomeScreen* open(QSize size) {
        auto* screen = own(new HomeScreen(std::nullopt, m_reads));
        screen->resize(size);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        FakeSalesReads::settle();
        m_scroll = screen->productPane()->findChild<QWidget*>("ProductWidget")->findChild<QScrollArea*>();
        m_guard = std::make_unique<ResizeGuard>(m_scroll->widget());
        return screen;
    }
    // Puts the text in the search box as one edit and lets the search end.
    // Time stands still, so nothing acts on the text (no single-hit add, no
    // "Add Product" offer): the grid keeps what the search found.
    void search(HomeScreen* screen, const std::string& text) {
        QLineEdit* box = screen->productPane()->filter()->searchBox();
        m_guard->resizes = 0;
        box->setText(QString::fromStdString(text));
        emit box->textEdited(box->text());
        FakeSalesReads::settle();
    }
    // What is wrong with the grid after a search that should find `count`
    // products, empty when nothing is. `side` is the card side this window
    // size gave before, 0 for none yet; it takes this search's side.
    std::string gridFault(HomeScreen* screen, int count, int& side) const {
        if (screen->productPane()->state().isLoading())
            return "the search did not end";
        if (m_guard->resizes > 3)
            return "the grid body was resized " + std::to_string(m_guard->resizes) + " times";
        QWidget* body = m_scroll->widget();
        QWidget* viewport = m_scroll->viewport();
        const auto cards = body->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        if (static_cast<int>(cards.size()) != count)
            return std::to_string(cards.size()) + " cards on show";
        std::set<int> columns;
        std::set<QString> names;
        for (QPushButton* card : cards) {
            if (!card->isVisible() || !names.insert(card->objectName()).second ||
                card->objectName().indexOf(QString::fromStdString(textFinding(count))) < 0)
                return "card " + card->objectName().toStdString() + " is not one of the products found";
            if (card->width() != card->height() || card->width() < 48)
                return "a card of " + std::to_string(card->width()) + "x" + std::to_string(card->height());
            if (side && card->width() != side)
                return "the card side went from " + std::to_string(side) + " to " +
                       std::to_string(card->width());
            side = card->width();
            columns.insert(card->mapTo(viewport, QPoint(0, 0)).x());
        }
        if (count == 0)
            return {};
        if (static_cast<int>(columns.size()) != std::min(count, 4))
            return std::to_string(columns.size()) + " columns";
        // Four columns, eight between two cards, fill the viewport's width
        // (less the scroll bar's room when the bar is not shown); nothing
        // is cut off on the right.
        for (auto column = std::next(columns.begin()); column != columns.end(); ++column)
            if (*column - *std::prev(column) != side + 8)
                return "columns " + std::to_string(*column - *std::prev(column) - side) + " apart";
        const int left = *columns.begin();
        const int right = left + 3 * (side + 8) + side;
        const int room = m_scroll->verticalScrollBar()->isVisible()
                             ? 0
                             : m_scroll->verticalScrollBar()->sizeHint().width();
        const int unused = viewport->width() - room - right + left;
        if (right > viewport->width() - room || unused < 0 || unused > 32)
            return "columns from " + std::to_string(left) + " to " + std::to_string(right) +
                   " in a viewport " + std::to_string(viewport->width()) + " wide";
        // The bar shows exactly when the rows do not fit.
        const bool fits = body->height() <= viewport->height();
        if (m_scroll->verticalScrollBar()->isVisible() == fits)
            return "scroll bar shown " + std::to_string(!fits) + " for a body " +
                   std::to_string(body->height()) + " high in a viewport " +
                   std::to_string(viewport->height()) + " high";
        return {};
    }
    // Every height from 600 to 1080 in steps of 2 at the given width, each
    // with every search; stops at the first fault.
    void sweep(int width) {
        HomeScreen* screen = open({width, 600});
        // Sizes, layouts and scroll bars as on screen, without painting the
        // window some ten thousand times.
        screen->setUpdatesEnabled(false);
        for (int height = 600; height <= 1080; height += 2) {
            screen->resize(width, height);
            FakeSalesReads::settle();
            ASSERT_EQ(screen->size(), QSize(width, height));
            int side = 0;
            for (const int count : counts) {
                search(screen, textFinding(count));
                const std::string fault = gridFault(screen, count, side);
                ASSERT_EQ(fault, "") << width << "x" << height << ", " << count << " products";
            }
        }
    }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    RecordingShellEvents m_shell;
    QScrollArea* m_scroll = nullptr;
    std::unique_ptr<ResizeGuard> m_guard;
};

// Three rows of cards at the size a 1366x768 screen gives a window with no
// window manager: the scroll bar once made the cards narrower, the rows then
// fit, the bar went, the cards grew, and so on until the stack ran out.
TEST_F(HomeScreenGridTest, ElevenCardsAt1280x768SettleInOnePass) {
    HomeScreen* screen = open({1280, 768});
    QLineEdit* box = screen->productPane()->filter()->searchBox();
    m_guard->resizes = 0;
    QTest::keyClicks(box, "0028");
    FakeSalesReads::settle();
    int side = 0;
    EXPECT_EQ(gridFault(screen, 11, side), "");
}

class HomeScreenGridSweep : public HomeScreenGridTest, public ::testing::WithParamInterface<int> {};

TEST_P(HomeScreenGridSweep, EveryHeightAndCountSettlesWithSquareCardsFillingTheWidth) {
    sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Widths, HomeScreenGridSweep, ::testing::Values(1024, 1280, 1366, 1920));

// The screen over a seeded local store, through the real controllers.
class HomeScreenStoreTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        seedSaleCatalogue(3, {});
        seedVariableProduct(50, "Shirt", 500, {{"Size", "Small", 20.0}, {"Colour", "Red", 21.0}});
        ShellEvents::install(&m_shell);
        m_screen = own(new HomeScreen());
        m_screen->resize(1200, 800);
        m_screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_screen));
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }
    // The cards on show, by name, once every one has its price.
    std::map<QString, QString> cards() const {
        std::map<QString, QString> found;
        for (QLabel* name : m_screen->productPane()->findChildren<QLabel*>("CardName"))
            found[name->text()] = name->parentWidget()->findChild<QLabel*>("CardPrice")->text();
        return found;
    }
    bool waitForCards(size_t count) const {
        return QTest::qWaitFor(
            [&]() {
                const auto shown = cards();
                // A variable product's card shows no price.
                return shown.size() == count && std::all_of(shown.begin(), shown.end(), [](const auto& c) {
                           return c.first == "Shirt" || !c.second.isEmpty();
                       });
            },
            5000);
    }
    std::string describe() const {
        std::string text;
        for (const auto& [name, price] : cards())
            text += name.toStdString() + "=" + price.toStdString() + "; ";
        return text;
    }
    bool waitForLines(size_t count) const {
        return QTest::qWaitFor([&]() { return m_screen->state().cart().size() == count; }, 5000);
    }
    QPushButton* card(const char* name) const {
        return m_screen->productPane()->findChild<QPushButton*>(name);
    }

    RecordingShellEvents m_shell;
    HomeScreen* m_screen = nullptr;
};

TEST_F(HomeScreenStoreTest, SearchShowsTheStoresHitsAndASingleHitAddsIt) {
    ASSERT_TRUE(waitForCards(4)) << describe();
    EXPECT_EQ(cards().at("Product 2"), " 12.0");
    QLineEdit* search = m_screen->productPane()->filter()->searchBox();
    QTest::keyClicks(search, "product");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cards().size() == 3 && !cards().count("Shirt"); }, 5000));
    EXPECT_TRUE(m_screen->state().cart().empty());
    QTest::keyClicks(search, " 3"); // no time between the keys: a scanner's burst
    m_timers->advance(KeyPace::burstEndMs);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return search->text().isEmpty() && cards().size() == 4; }, 5000));
    EXPECT_EQ(m_screen->state().cart()[0], (Json{{"variationId", 103}, {"price", 13.0}, {"quantity", 1.0}}));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return m_screen->paymentPane()->subTotal() == 13.0; }, 5000));
}

TEST_F(HomeScreenStoreTest, CardTapAndVariationPopupAddLines) {
    ASSERT_TRUE(waitForCards(4)) << describe();
    QTest::mouseClick(card("Product 1"), Qt::LeftButton);
    QTest::mouseClick(card("Product 1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return m_screen->state().cart().size() == 1 && m_screen->state().cart()[0]["quantity"] == 2.0;
        },
        5000));

    QTest::mouseClick(card("Shirt"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return m_screen->findChild<VariationPopup*>() != nullptr; }, 5000));
    auto* popup = m_screen->findChild<VariationPopup*>();
    QStringList groups;
    for (QLabel* group : popup->findChildren<QLabel*>("VariationGroup"))
        groups << group->text();
    EXPECT_EQ(groups.size(), 2) << groups.join(", ").toStdString();
    QTest::mouseClick(popup->findChild<QPushButton*>("Red"), Qt::LeftButton);
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(m_screen->state().cart()[1], (Json{{"variationId", 501}, {"price", 21.0}, {"quantity", 1.0}}));
    auto* line = m_screen->findChild<CartLineWidget*>("CartLine1");
    ASSERT_TRUE(line);
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return ButtonText::words(line->findChild<QPushButton*>("LineName")) == "Shirt - Red"; },
        5000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return m_screen->paymentPane()->subTotal() == 22.0 + 21.0; }, 5000));
}

// The sales screen over the local store with the fake back office behind
// the "Add Product" form.
class HomeScreenNewProductTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(m_fake.listen());
        runTask(AuthRequirementsController().insertAuthData(m_fake.baseUrl(), FakeBackOffice::demoClientId,
                                                            FakeBackOffice::demoClientSecret));
        Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
        // The register is open: no opening-cash dialog comes over the sale.
        m_fake.script("GET", "/connector/api/register-report",
                      FakeReply::json(200, Json::array({Json{{"closed_date", nullptr}}})));
        seedSaleCatalogue(3, {});
        UnitModel unit;
        unit.id = 3;
        unit.actualName = "Piece";
        runTask(UnitController().addUnit(unit));
        BusinessLocation location;
        location.id = 1;
        location.name = "Main";
        runTask(BusinessLocationController().addBusinessLocation(location));
        ShellEvents::install(&m_shell);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        ShellTest::TearDown();
    }
    // The keys `gapMs` apart into whatever has the focus, then Enter when asked.
    void keys(const std::string& text, int gapMs, bool enter) {
        for (const char c : text) {
            StampedKeys::type(nullptr, QChar(c), StampedKeys::stampNow());
            m_timers->advance(gapMs);
        }
        if (enter)
            StampedKeys::press(nullptr, Qt::Key_Return, "\r", StampedKeys::stampNow());
    }
    static std::vector<std::string> cardNames(HomeScreen* screen) {
        std::vector<std::string> names;
        for (QLabel* name : screen->productPane()->findChildren<QLabel*>("CardName"))
            names.push_back(name->text().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    FakeBackOffice m_fake;
    RecordingShellEvents m_shell;
};

// A sale of three lines with its customer, type of service, charge and a
// typed discount; an unknown code is offered and the new product saved.
// The cashier is back on the same sale with an empty search box, the new
// product among the first products, and scanning its code adds it.
TEST_F(HomeScreenNewProductTest, TheSaleSurvivesANewProductAndItsCodeThenAddsIt) {
    const Json sale = {
        {"products", Json::array({Json{{"variationId", 101}, {"price", 11.0}, {"quantity", 2.0}},
                                  Json{{"variationId", 102}, {"price", 12.0}, {"quantity", 1.0}}})},
        {"types_of_service_id", "2"},
        {"contact_id", 2},
        {"charge", 3.0}};
    auto* screen = own(new HomeScreen(sale));
    screen->resize(1280, 768);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return cardNames(screen).size() == 3; }, 5000));
    QTest::mouseClick(screen->productPane()->findChild<QPushButton*>("Product 3"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen->state().cart().size() == 3; }, 5000));
    auto* discount = screen->findChild<QLineEdit*>("Discount");
    QTest::mouseClick(discount, Qt::LeftButton);
    discount->selectAll();
    keys("1.5", 150, false);
    const Json lines = screen->state().cart();
    const Json values = CheckoutMap::placeOrder(screen->state().checkoutValues());
    EXPECT_EQ(values["discount"], 1.5);
    EXPECT_EQ(values["serviceCharge"], 3.0);

    search->setFocus();
    keys("4800001234511", 3, true);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !screen->productPane()->state().isLoading(); }, 5000));
    m_timers->advance(1300);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen->productPane()->grid()->addProductDialog(); }, 5000));
    QPointer<QDialog> dialog = screen->productPane()->grid()->addProductDialog();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog->findChild<QComboBox*>("Unit")->count() == 2; }, 5000));
    QTest::mouseClick(dialog->findChild<QLineEdit*>("Product Name *"), Qt::LeftButton);
    keys("Karak", 120, false);
    choose(dialog->findChild<QComboBox*>("Unit"), 1);
    choose(dialog->findChild<QComboBox*>("Product Type *"), 1);
    QTest::mouseClick(dialog->findChild<QLineEdit*>("Selling Price"), Qt::LeftButton);
    keys("4", 120, false);
    m_timers->advance(250);
    QTest::mouseClick(dialog->findChild<QWidget*>("Save Product"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !dialog || !dialog->isVisible(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            return cardNames(screen) ==
                   std::vector<std::string>{"Karak", "Product 1", "Product 2", "Product 3"};
        },
        5000))
        << ::testing::PrintToString(cardNames(screen));

    EXPECT_TRUE(m_shell.routes().empty()) << "no screen opened over the sale";
    EXPECT_EQ(m_shell.messages().back().text, "Product added successfully!") << m_shell.allMessages();
    EXPECT_EQ(screen->state().cart(), lines);
    EXPECT_EQ(CheckoutMap::placeOrder(screen->state().checkoutValues()), values);
    EXPECT_EQ(discount->text(), "1.5");
    EXPECT_EQ(m_fake.requestsTo("/public/connector/api/product").back().json()["sku"], "4800001234511");
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), screen);
    EXPECT_EQ(QApplication::focusWidget(), search);

    keys("4800001234511", 3, true);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return screen->state().cart().size() == 4; }, 5000))
        << screen->state().cart().dump();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(screen->state().cart()[i], lines[i]) << i;
    auto* added = screen->findChild<CartLineWidget*>("CartLine3");
    ASSERT_TRUE(added);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return ButtonText::words(added->findChild<QPushButton*>("LineName")).startsWith("Karak"); },
        5000));
    EXPECT_TRUE(search->text().isEmpty());
}

} // namespace
