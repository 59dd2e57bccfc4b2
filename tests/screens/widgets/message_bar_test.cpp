#include "screens/widgets/message_bar.h"

#include "fake_sales_reads.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/home_widget/top_bar_sub_widget/register_card.h"
#include "screens/my_app.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icon_button_widget.h"
#include "shell_fixture.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"
#include "window_sizes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <set>

class MessageBarTest : public ShellTest {
protected:
    // A 1024x768 window with its bar, shown; none when it never showed.
    MessageBar* shownBar() {
        auto* window = own(new QWidget);
        window->resize(1024, 768);
        auto* bar = new MessageBar(window);
        window->show();
        return QTest::qWaitForWindowExposed(window) ? bar : nullptr;
    }
};

// A message told while a dialog or popup covers the window shows inside it
// too, not only on the covered window's foot.
TEST_F(MessageBarTest, AMessageShowsOverTheDialogThatCoversItsWindow) {
    MessageBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = bar->window();

    // The close-register popup, and a modal dialog.
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "dialog");
        auto* dialog = new QDialog(window, popup ? Qt::Popup : Qt::Dialog);
        dialog->resize(900, 700);
        if (popup)
            dialog->show();
        else
            dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        bar->showMessage("Register report printed", 0, MessageKind::success);
        EXPECT_EQ(bar->currentText(), "Register report printed");
        const auto inside = dialog->findChildren<MessageBar*>();
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(inside[0]->currentText(), "Register report printed");
        EXPECT_EQ(inside[0]->currentKind(), MessageKind::success);
        bar->showMessage("again", 0, MessageKind::error);
        EXPECT_EQ(dialog->findChildren<MessageBar*>().size(), 1u) << "one bar per covering window";
        delete dialog;
    }

    bar->showMessage("no dialog now", 0, MessageKind::information);
    EXPECT_EQ(bar->currentText(), "no dialog now");
    m_timers->advance(60000);
    EXPECT_EQ(bar->currentText(), "") << "the bar goes when its time is up";
}

// A message shown for longer stays its whole time unless the cashier clicks
// it away; the click takes its copy over a dialog too, and the time of the
// message clicked away does not cut the next one short.
TEST_F(MessageBarTest, AMessageStaysItsTimeUnlessClickedAway) {
    MessageBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    QWidget* window = bar->window();
    const QString text = "Invoice W1: Receipt not printed on 192.168.1.50:9100: Connection refused.";
    bar->showMessage(text.toStdString(), 10000, MessageKind::error);
    m_timers->advance(9999);
    EXPECT_EQ(bar->currentText(), text);
    m_timers->advance(1);
    EXPECT_EQ(bar->currentText(), "");
    bar->showMessage(text.toStdString(), 10000, MessageKind::error);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(bar->currentText(), "");

    auto* dialog = new QDialog(window);
    dialog->resize(900, 700);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    bar->showMessage(text.toStdString(), 10000, MessageKind::error);
    auto* copy = dialog->findChild<MessageBar*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->currentText(), text);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(copy->currentText(), "");
    EXPECT_EQ(bar->currentText(), "");
    delete dialog;

    m_timers->advance(6000);
    bar->showMessage("Sale saved", 10000, MessageKind::success);
    m_timers->advance(9999);
    EXPECT_EQ(bar->currentText(), "Sale saved");
    m_timers->advance(1);
    EXPECT_EQ(bar->currentText(), "");
}

TEST_F(MessageBarTest, ALongMessageIsNotCutShortTheNextOnesWaitForIt) {
    MessageBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    const std::string failed = "Invoice W1: Receipt not printed on 192.168.1.50:9100: Connection refused.";
    bar->showMessage(failed, 10000, MessageKind::error);
    m_timers->advance(100);
    bar->showMessage("Invoice W1 could not be sent", 0, MessageKind::error);
    bar->showMessage("Sale saved", 0, MessageKind::success);
    m_timers->advance(9899);
    EXPECT_EQ(bar->currentText().toStdString(), failed);
    // Its time up, the waiting ones follow in turn, each for its own time.
    m_timers->advance(1);
    EXPECT_EQ(bar->currentText(), "Invoice W1 could not be sent");
    EXPECT_EQ(bar->currentKind(), MessageKind::error);
    m_timers->advance(Timers::durations().messageBarMs);
    EXPECT_EQ(bar->currentText(), "Sale saved");
    EXPECT_EQ(bar->currentKind(), MessageKind::success);
    // A usual message is still replaced at once.
    bar->showMessage("Contact not found.", 0, MessageKind::information);
    EXPECT_EQ(bar->currentText(), "Contact not found.");

    // Dismissed, a held message gives way to the next at once.
    bar->showMessage(failed, 10000, MessageKind::error);
    bar->showMessage("Sale saved", 0, MessageKind::success);
    EXPECT_EQ(bar->currentText().toStdString(), failed);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(bar->currentText(), "Sale saved");
}

// A message with a topic shows at once: it replaces one of its topic on
// show and drops those still waiting, for its own whole time. The messages
// without one keep their turn, and a held one it covers shows the rest of
// its time before them.
TEST_F(MessageBarTest, AMessageWithATopicReplacesItsOwnAtOnceTheOthersKeepTheirTurn) {
    MessageBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    const auto shown = [bar]() { return bar->currentText().toStdString(); };
    const std::string failed = "Invoice W1: Receipt not printed on 192.168.1.50:9100: Connection refused.";

    bar->showMessage("Sale saved", 0, MessageKind::success);
    bar->showMessage("No product matches 111.", 5000, MessageKind::error, "code");
    EXPECT_EQ(shown(), "No product matches 111.");
    bar->showMessage("Contact not found.");
    EXPECT_EQ(shown(), "No product matches 111.") << "a held message keeps the others waiting";
    m_timers->advance(3000);
    bar->showMessage("No product matches 222.", 5000, MessageKind::error, "code");
    EXPECT_EQ(shown(), "No product matches 222.");
    m_timers->advance(4999);
    EXPECT_EQ(shown(), "No product matches 222.") << "its own whole time";
    m_timers->advance(1);
    EXPECT_EQ(shown(), "Contact not found.");
    m_timers->advance(Timers::durations().messageBarMs);
    EXPECT_EQ(shown(), "");

    // A held message of no topic is paused: the rest of its time comes
    // next, then the messages waiting behind it, in order.
    bar->showMessage(failed, 10000, MessageKind::error);
    bar->showMessage("Invoice W1 could not be sent", 0, MessageKind::error);
    bar->showMessage("Sale saved", 0, MessageKind::success);
    m_timers->advance(2000);
    bar->showMessage("No product matches 111.", 5000, MessageKind::error, "code");
    EXPECT_EQ(shown(), "No product matches 111.");
    m_timers->advance(1000);
    bar->showMessage("No product matches 222.", 5000, MessageKind::error, "code");
    EXPECT_EQ(shown(), "No product matches 222.");
    m_timers->advance(4999);
    EXPECT_EQ(shown(), "No product matches 222.");
    m_timers->advance(1);
    EXPECT_EQ(shown(), failed);
    EXPECT_EQ(bar->currentKind(), MessageKind::error);
    m_timers->advance(7999);
    EXPECT_EQ(shown(), failed);
    m_timers->advance(1);
    EXPECT_EQ(shown(), "Invoice W1 could not be sent");
    m_timers->advance(Timers::durations().messageBarMs);
    EXPECT_EQ(shown(), "Sale saved");
    m_timers->advance(Timers::durations().messageBarMs);
    EXPECT_EQ(shown(), "");

    // One of its topic that waits (paused by another topic's) is dropped:
    // the newer one shows now, and the older never comes back.
    bar->showMessage("No product matches 111.", 5000, MessageKind::error, "code");
    bar->showMessage("Printer offline", 5000, MessageKind::warning, "printer");
    EXPECT_EQ(shown(), "Printer offline");
    bar->showMessage("No product matches 222.", 5000, MessageKind::error, "code");
    EXPECT_EQ(shown(), "No product matches 222.");
    std::vector<std::string> seen;
    for (int ms = 0; ms < 20000; ms += 100) {
        m_timers->advance(100);
        if (seen.empty() || seen.back() != shown())
            seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"No product matches 222.", "Printer offline", ""}));
}

// A control marked to be kept clear lifts the bar above it when it lies
// under the bar; one beside the bar's columns leaves it at the foot.
TEST_F(MessageBarTest, TheBarRisesAboveAKeptClearControlBeneathIt) {
    auto* window = own(new QWidget);
    window->resize(1024, 768);
    auto* bar = new MessageBar(window);
    auto* under = new QPushButton("Pay", window);
    under->setGeometry(400, 700, 200, 60);
    auto* beside = new QPushButton("Aside", window);
    beside->setGeometry(950, 300, 60, 460);
    MessageBar::keepClear(beside);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    bar->showMessage("Sale saved");
    EXPECT_EQ(bar->geometry().bottom(), 768 - 16 - 1) << "nothing kept clear under it: at the foot";
    bar->dismiss();
    MessageBar::keepClear(under);
    bar->showMessage("Sale saved");
    EXPECT_EQ(bar->geometry().bottom(), 700 - 8 - 1);
    under->hide();
    bar->showMessage("Sale saved");
    EXPECT_EQ(bar->geometry().bottom(), 768 - 16 - 1) << "a hidden control is not kept clear";
}

// On the sales screen a message never covers the top bar's home icon, the
// search box, the final total or the totals panel's buttons, at any of the
// usual screen sizes, and still shows at the bottom half of the window.
TEST_F(MessageBarTest, OnTheSalesScreenAMessageCoversNothingTheCashierPressesNext) {
    // With a location chosen the sales screen's top bar opens no other screen.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    auto reads = std::make_shared<FakeSalesReads>();
    seedSalesCatalogue(*reads);
    auto* app = own(new MyApp([reads]() -> QWidget* { return new HomeScreen(std::nullopt, reads); }));
    app->resize(1920, 1080);
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
    FakeSalesReads::settle();
    MessageBar* bar = app->messageBar();
    const std::string printFailed = "Invoice W1: Receipt not printed on 192.168.1.50:9100: Connection "
                                    "refused. Invoice W1: Kitchen ticket "
                                    "not printed on 192.168.1.51:9100: Connection refused.";
    const auto coversNothing = [&](const std::string& where) {
        ASSERT_TRUE(bar->isVisible()) << where;
        const QRect shown = bar->geometry();
        EXPECT_GT(shown.top(), app->height() / 2) << where;
        EXPECT_LT(shown.bottom(), app->height()) << where;
        for (const char* name : {"Home", "SearchProducts", "FinalTotal", "paid", "placeOrder", "Clear"}) {
            auto* control = app->navigator()->top()->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name;
            ASSERT_TRUE(control->isVisible()) << name;
            const QRect covered(control->mapTo(app, QPoint(0, 0)), control->size());
            EXPECT_FALSE(shown.intersects(covered))
                << where << ": covers " << name << " at " << covered.x() << "," << covered.y() << " "
                << covered.width() << "x" << covered.height();
        }
    };
    const std::vector<QSize> sizes{{1024, 768}, {1366, 768}, {1920, 1080}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto named = [](QSize size) {
            return std::to_string(size.width()) + "x" + std::to_string(size.height());
        };
        app->resize(sizes[i]);
        FakeSalesReads::settle();
        bar->showMessage(printFailed, 10000, MessageKind::error);
        coversNothing(named(sizes[i]) + ", two lines");
        // The window changes size while the message shows: the bar follows.
        const QSize next = sizes[(i + 1) % sizes.size()];
        app->resize(next);
        FakeSalesReads::settle();
        coversNothing(named(sizes[i]) + " then " + named(next));
        app->resize(sizes[i]);
        FakeSalesReads::settle();
        bar->dismiss();
        bar->showMessage("Sale saved", 0, MessageKind::success);
        coversNothing(named(sizes[i]) + ", one line");
        bar->dismiss();
    }
    // Its time and its kind stay.
    bar->showMessage(printFailed, 10000, MessageKind::error);
    m_timers->advance(9999);
    EXPECT_EQ(bar->currentText().toStdString(), printFailed);
    EXPECT_EQ(bar->currentKind(), MessageKind::error);
    m_timers->advance(1);
    EXPECT_EQ(bar->currentText(), "");
}

// A scanner on the sales screen, codes 0.3 s apart, unknown ones among
// them: each unknown code is named as the next code's keys begin, the
// newest in place of the one on show. None of them turns up later beside
// the payment dialog; the last stays its own 5 s.
class MessageBarSalesScreen : public MessageBarTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(MessageBarSalesScreen, TheNewestUnknownCodeIsNamedAtOnce) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    auto reads = std::make_shared<FakeSalesReads>();
    seedSalesCatalogue(*reads);
    for (long long i = 1; i <= 3; ++i) {
        ProductModel product;
        product.id = 90 + i;
        product.name = "Item " + std::to_string(i);
        product.type = "single";
        product.sku = "628100000001" + std::to_string(i);
        product.unitId = 1;
        reads->products.push_back(product);
        VariationModel variation;
        variation.productId = product.id;
        variation.variationId = product.id * 10;
        variation.spIncTax = "2.00";
        reads->variations.push_back(variation);
    }
    auto* app = own(new MyApp([reads]() -> QWidget* { return new HomeScreen(std::nullopt, reads); }));
    app->resize(GetParam());
    app->show();
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app));
    const auto settle = [&reads]() {
        reads->drain();
        FakeSalesReads::settle();
        reads->drain();
    };
    settle();
    auto* screen = qobject_cast<HomeScreen*>(app->navigator()->top());
    ASSERT_NE(screen, nullptr);
    QLineEdit* search = screen->productPane()->filter()->searchBox();
    MessageBar* bar = app->messageBar();
    const auto nowMs = [this]() { return m_clock->now().microsSinceEpoch() / 1000; };
    const auto named = [](const std::string& code) { return "No product matches " + code + "."; };

    const std::vector<std::pair<std::string, bool>> scans = {
        {"4800001234511", false}, {"6281000000011", true}, {"6281000000012", true}, {"4800001234528", false},
        {"6281000000013", true},  {"4800001234535", false}, {"6281000000011", true}};
    std::string unknown; // the last code scanned, when nothing has it
    long long lastNamedAt = 0;
    for (const auto& [code, known] : scans) {
        SCOPED_TRACE(code);
        const long long firstKey = nowMs();
        std::optional<long long> namedAt;
        for (const char c : code) {
            QTest::keyClick(search, c);
            settle();
            if (!unknown.empty() && !namedAt && bar->currentText().toStdString() == named(unknown))
                namedAt = nowMs();
            m_timers->advance(3);
        }
        QTest::keyClick(search, Qt::Key_Return);
        settle();
        if (!unknown.empty()) {
            ASSERT_TRUE(namedAt.has_value()) << unknown << " not named; the bar: " << bar->currentText().toStdString();
            EXPECT_LE(*namedAt - firstKey, 200);
            lastNamedAt = *namedAt;
        }
        unknown = known ? "" : code;
        m_timers->advance(300);
        settle();
    }
    EXPECT_EQ(screen->state().cart().size(), 3u);
    saveShot(app, "unknown_code_named");
    EXPECT_EQ(bar->currentText().toStdString(), named("4800001234535"));

    auto* pay = screen->findChild<QWidget*>("paid");
    ASSERT_NE(pay, nullptr);
    QTest::mouseClick(pay, Qt::LeftButton);
    settle();
    FinalPaidModal* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<FinalPaidModal*>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    // Until its 5 s are up the last named code stays; after, nothing shows.
    const long long goneAt = lastNamedAt + Timers::durations().unknownCodeMessageMs;
    while (nowMs() < goneAt - 1) {
        m_timers->advance(static_cast<int>(std::min<long long>(100, goneAt - 1 - nowMs())));
        EXPECT_EQ(bar->currentText().toStdString(), named("4800001234535"));
    }
    m_timers->advance(1);
    std::set<std::string> seen{bar->currentText().toStdString()};
    for (int ms = 0; ms < 20000; ms += 100) {
        m_timers->advance(100);
        seen.insert(bar->currentText().toStdString());
        for (auto* copy : dialog->findChildren<MessageBar*>())
            seen.insert(copy->currentText().toStdString());
    }
    EXPECT_EQ(seen, std::set<std::string>{""});
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Windows, MessageBarSalesScreen, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) { return windowSizeName(info.param); });

// A message told over a dialog covers none of the dialog's buttons and
// fields, at every shop size: the cashier corrects the amount the message
// asks for and the first press of Submit submits. Presses go to whatever
// window and widget lie under the point, as on the screen.
class MessageOverADialog : public MessageBarTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        MessageBarTest::SetUp();
        Timers::durations().pressGuardMs = 0;
        Timers::durations().buttonLoadingMs = 0;
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 6);
        m_app = own(new MyApp([]() -> QWidget* { return new QWidget; }));
        m_app->resize(GetParam());
        m_app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app));
    }
    // The copy of the window's message shown over `dialog`, and where on the screen.
    MessageBar* copyOver(QWidget* dialog) const {
        for (MessageBar* bar : dialog->findChildren<MessageBar*>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    static QRect onScreen(const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    // Every button and field of the dialog lies clear of the message and
    // is what a press on its middle reaches.
    void coversNoControl(QWidget* dialog, const std::string& where) {
        MessageBar* copy = copyOver(dialog);
        ASSERT_NE(copy, nullptr) << where;
        const QRect message = onScreen(copy);
        EXPECT_TRUE(onScreen(m_app).contains(message)) << where << ": inside the window";
        int controls = 0;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->window() != dialog ||
                !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                  qobject_cast<IconButtonWidget*>(control)))
                continue;
            ++controls;
            const QRect rect = onScreen(control);
            EXPECT_FALSE(rect.intersects(message))
                << where << ": covers " << control->objectName().toStdString() << " at " << rect.x() << ","
                << rect.y();
            QWidget* reached = reachedAt(dialog, rect.center());
            EXPECT_TRUE(reached && (reached == control || control->isAncestorOf(reached)))
                << where << ": a press on " << control->objectName().toStdString() << " reaches "
                << (reached ? reached->metaObject()->className() : "nothing");
        }
        EXPECT_GT(controls, 1) << where;
    }
    // What a press at a point of the screen over the dialog reaches: the
    // message's own window lies above the dialog.
    static QWidget* reachedAt(QWidget* dialog, QPoint global) {
        for (MessageBar* bar : dialog->findChildren<MessageBar*>())
            if (bar->isWindow() && bar->isVisible() && onScreen(bar).contains(global))
                return bar;
        QWidget* child = dialog->childAt(dialog->mapFromGlobal(global));
        return child ? child : dialog;
    }
    // A press there, delivered by the window system to the window there.
    static void pressAt(QWidget* dialog, QPoint global) {
        QWindow* window = reachedAt(dialog, global)->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
    }

    MyApp* m_app = nullptr;
};

TEST_P(MessageOverADialog, TheOpenRegisterDialogsSubmitTakesTheFirstPressAfterTheMessage) {
    std::vector<double> opened;
    OpenRegisterModalState::Collaborators with;
    with.createRegister = [&opened](long long, double amount) -> QCoro::Task<Json> {
        opened.push_back(amount);
        co_return Json{{"ok", true}};
    };
    QPointer<OpenRegisterModal> modal =
        OpenRegisterModal::show(m_app, new OpenRegisterModalState(6, std::nullopt, with));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
    auto* field = modal->findChild<QLineEdit*>("InitialAmount");
    auto* submit = modal->findChild<AppButton*>("Submit");
    field->selectAll();
    // A person's keys: eight at once would be a scanner's code, refused whole.
    for (const char c : std::string("20000000")) {
        QTest::keyClick(field, c);
        m_timers->advance(120);
    }
    pressAt(modal, onScreen(submit).center());
    m_timers->advance(250);
    EXPECT_EQ(m_app->messageBar()->currentText().toStdString(), OpenRegisterModalState::outOfRangeMessage);
    EXPECT_TRUE(opened.empty());
    coversNoControl(modal, windowSizeName(GetParam()));
    EXPECT_EQ(QApplication::activeWindow(), modal.data()) << "the message takes no keys";

    field->selectAll();
    QTest::keyClicks(field, "150");
    pressAt(modal, onScreen(submit).center());
    m_timers->advance(250);
    EXPECT_EQ(opened, std::vector<double>{150}) << "the first press after the correction submits";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal; }, 2000));
}

TEST_P(MessageOverADialog, OverTheCloseRegisterPopupTheMessageLeavesItsControlsFree) {
    CloseRegisterDialogState::Collaborators with;
    with.fetchOpenRegisters = [](long long) -> QCoro::Task<std::vector<RegisterModel>> {
        co_return std::vector<RegisterModel>{RegisterModel::fromJson(
            Json{{"username", "cashier"}, {"name", "Main Shop"}, {"expected_cash_in_hand", 480}})};
    };
    with.hasNonSync = []() -> QCoro::Task<bool> { co_return false; };
    auto* dialog = new CloseRegisterDialog(new CloseRegisterDialogState(with), m_app);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(qMin(1100, m_app->width()), qMin(700, m_app->height()));
    dialog->move(m_app->mapToGlobal(m_app->rect().center()) - dialog->rect().center());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<RegisterCard*>() != nullptr; }, 2000));
    QTest::qWait(0);
    m_app->messageBar()->showMessage("Register details printed successfully!", 0, MessageKind::success);
    coversNoControl(dialog, windowSizeName(GetParam()));

    // A press on the message still takes it away, and the pop-up stays.
    MessageBar* copy = copyOver(dialog);
    ASSERT_NE(copy, nullptr);
    pressAt(dialog, onScreen(copy).center());
    EXPECT_EQ(m_app->messageBar()->currentText(), "");
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

TEST_F(MessageBarTest, APressOnTheMessageOverAModalDialogTakesItAway) {
    MessageBar* bar = shownBar();
    ASSERT_NE(bar, nullptr);
    auto* dialog = new QDialog(bar->window());
    dialog->resize(400, 200);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    bar->showMessage("Enter an opening amount between 0 and 10,000,000.", 0, MessageKind::error);
    auto* copy = dialog->findChild<MessageBar*>();
    ASSERT_TRUE(copy && copy->isVisible());
    QTest::mouseClick(copy->windowHandle() ? copy->windowHandle() : copy->window()->windowHandle(),
                      Qt::LeftButton, {}, copy->mapTo(copy->window(), copy->rect().center()));
    EXPECT_EQ(bar->currentText(), "") << "the modal dialog does not block its message";
    bar->showMessage("again", 0, MessageKind::error);
    ASSERT_TRUE(copy->isVisible());
    dialog->hide();
    EXPECT_FALSE(copy->isVisible()) << "the message goes with the dialog";
    delete dialog;
}

INSTANTIATE_TEST_SUITE_P(Windows, MessageOverADialog, ::testing::ValuesIn(shopWindowSizes()),
                         [](const auto& info) { return windowSizeName(info.param); });
