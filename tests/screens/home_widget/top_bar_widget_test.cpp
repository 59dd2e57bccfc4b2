#include "screens/home_widget/top_bar_widget.h"

#include "controller/auth_requirements_controller.h"
#include "fake_back_office.h"
#include "fake_connectivity.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/app_navigator.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/home_widget/top_bar_sub_widget/cash_drawer_button.h"
#include "screens/home_widget/top_bar_sub_widget/close_register_dialog.h"
#include "screens/home_widget/top_bar_sub_widget/open_register_modal.h"
#include "screens/home_widget/top_bar_sub_widget/register_card.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icon_button_widget.h"
#include "shell_fixture.h"
#include "state/home_widget/top_bar_sub_widget/cash_drawer_button_state.h"
#include "state/home_widget/top_bar_sub_widget/close_register_dialog_state.h"
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"
#include "state/home_widget/top_bar_widget_state.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace {

RegisterModel registerWith(Json changes = Json::object()) {
    Json report = {{"username", "cashier"}, {"name", "Main Shop"}, {"expected_cash_in_hand", 480}};
    report.merge_patch(changes);
    return RegisterModel::fromJson(report);
}

QString textOf(QWidget* root, const QString& name) {
    auto* edit = root->findChild<QLineEdit*>(name);
    return edit ? edit->text() : QStringLiteral("<none>");
}

} // namespace

class TopBarWidgetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Timers::durations().pressGuardMs = 0;
        Timers::durations().buttonLoadingMs = 0;
        // A location is chosen: the bar opens no load-data screen by itself.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 2);
        ShellEvents::install(&m_shell);
    }
    // Presses a button and lets its short loading look pass.
    void press(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        m_timers->advance(250); // past the press guard too
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        AppGlobals::userRoles.clear();
        ShellTest::TearDown();
    }
    TopBarWidget* bar() {
        TopBarWidgetState::Collaborators with;
        with.shell = &m_shell;
        with.monitor = m_monitor;
        with.routeName = [] { return std::string(); };
        with.getCurrentRegister = [this](long long) { return answer(this); };
        auto* widget = own(new TopBarWidget(new TopBarWidgetState(with), nullptr));
        widget->resize(1400, 64);
        widget->show();
        return widget;
    }
    // The close dialog over one open register at location 6, whose close the server refuses.
    CloseRegisterDialog* closeDialogAtLocation6() {
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 6);
        CloseRegisterDialogState::Collaborators with;
        with.shell = &m_shell;
        with.fetchOpenRegisters = [](long long) { return openRegisters(); };
        with.hasNonSync = [] { return noNonSync(); };
        with.closeRegister = [this](Json map) { return refuseClose(this, std::move(map)); };
        auto* dialog = own(new CloseRegisterDialog(new CloseRegisterDialogState(with), nullptr));
        dialog->show();
        return dialog;
    }
    static QCoro::Task<Json> answer(TopBarWidgetTest* test) { co_return test->m_answer; }
    static QCoro::Task<Json> create(TopBarWidgetTest* test, double amount) {
        test->m_amounts.push_back(amount);
        co_return Json{{"ok", true}};
    }
    static QCoro::Task<std::vector<RegisterModel>> openRegisters() {
        co_return std::vector<RegisterModel>{registerWith()};
    }
    static QCoro::Task<bool> noNonSync() { co_return false; }
    static QCoro::Task<bool> refuseClose(TopBarWidgetTest* test, Json map) {
        test->m_posted.push_back(map);
        // The back office takes a while, so a second press meets the first close.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return false;
    }
    std::vector<double> m_amounts;
    std::vector<Json> m_posted;

    RecordingShellEvents m_shell;
    std::shared_ptr<FakeConnectivity> m_monitor = std::make_shared<FakeConnectivity>();
    Json m_answer = Json{{"register_open", true}};
};

TEST_F(TopBarWidgetTest, AHiddenKeyRemovesOnlyItsOwnItem) {
    const std::vector<std::pair<std::string, QString>> items = {
        {"closeRegister", "CloseRegister"},
        {"runningOrder", "RunningOrder"},
        {"last10Sales", "last10Sales"},
        {"nonSynced", "NonSync"},
        {"stock", "Stock"},
        {"openDrawer", "OpenDrawer"},
        {"weightScale", "WeightScaleToggle"},
        {"language", "Languange"},
        {"setting", "Setting"},
    };
    for (const auto& [key, name] : items) {
        SCOPED_TRACE(key);
        AppGlobals::userRoles = {key};
        TopBarWidget* widget = bar();
        for (const auto& [other, otherName] : items)
            EXPECT_EQ(widget->findChild<QWidget*>(otherName) != nullptr, other != key)
                << otherName.toStdString();
        EXPECT_EQ(widget->menu() != nullptr, key != "setting");
    }
    AppGlobals::userRoles = {"settingMenu", "logOut"};
    TopBarWidget* widget = bar();
    QStringList entries;
    for (QAction* action : widget->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Expense", "Purchase", "Customer Due", "Product", "Cash Drawer",
                                    "Kitchen Display", "Load Data", "Back Office"}));
}

TEST_F(TopBarWidgetTest, ButtonsAndMenuOpenTheirScreensAndHomeStacks) {
    TopBarWidget* widget = bar();
    press(widget->findChild<QPushButton*>("RunningOrder"));
    press(widget->findChild<QPushButton*>("Stock"));
    press(widget->findChild<QToolButton*>("Home"));
    press(widget->findChild<QToolButton*>("Home"));
    widget->menu()->findChild<QAction*>("Kitchen Display")->trigger();
    const Route home{RouteNames::homeScreen, nullptr, {}};
    EXPECT_EQ(m_shell.routes(), (std::vector<Route>{{RouteNames::runningOrdersPage, nullptr, {}},
                                                    {RouteNames::stockScreen, nullptr, {}},
                                                    home,
                                                    home,
                                                    {RouteNames::kitchenDisplayPage, nullptr, {}}}));
}

TEST_F(TopBarWidgetTest, WeighingToggleKeepsItsNameAndChangesItsLabel) {
    TopBarWidget* widget = bar();
    auto* toggle = widget->findChild<AppButton*>("WeightScaleToggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "WS - Qty");
    press(toggle);
    EXPECT_EQ(toggle->text(), "WS - Price");
    EXPECT_EQ(Settings::instance().getString(SettingsKeys::weightScale), "Price");
}

TEST_F(TopBarWidgetTest, StatusDotIsYellowThenFollowsTheNetwork) {
    m_monitor->set({ConnectivityKind::none});
    TopBarWidgetState::Collaborators with;
    with.shell = &m_shell;
    with.monitor = m_monitor;
    with.routeName = [] { return std::string(); };
    with.getCurrentRegister = [this](long long) { return answer(this); };
    auto* widget = own(new TopBarWidget(new TopBarWidgetState(with), nullptr));
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#FFEB3B") << "checking until shown";
    widget->show();
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#F44336");
    EXPECT_THAT(widget->statusDot()->toolTip().toStdString(),
                ::testing::HasSubstr("Your device is offline. You can still make sales"));
    m_monitor->report({ConnectivityKind::wifi});
    EXPECT_EQ(widget->statusDot()->property("statusColour").toString(), "#4CAF50");
    EXPECT_TRUE(widget->statusDot()->toolTip().isEmpty());
}

TEST_F(TopBarWidgetTest, ClosedRegisterShowsTheOpenDialogThatOnlyTheAnswerCloses) {
    m_answer = {{"register_open", false}, {"cash_returned_to_cash_box", "120.00"}};
    bar();
    QTest::qWait(0);
    auto* modal = QApplication::activeModalWidget()
                      ? qobject_cast<OpenRegisterModal*>(QApplication::activeModalWidget())
                      : nullptr;
    ASSERT_TRUE(modal);
    m_windows.emplace_back(modal);
    auto* cash = modal->findChild<QLabel*>("CashReturned");
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->text(), "Cash returned from last register: 120.00");
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_FALSE(modal->close());
    EXPECT_TRUE(modal->isVisible());
    ASSERT_TRUE(modal->parentWidget());
    EXPECT_TRUE(modal->parentWidget()->findChild<QWidget*>("OpenRegisterShade"));
}

TEST_F(TopBarWidgetTest, OpenDialogWithoutCashLineSubmitsAndCloses) {
    auto* host = own(new QWidget());
    host->resize(800, 600);
    host->show();
    std::vector<double>& amounts = m_amounts;
    OpenRegisterModalState::Collaborators with;
    with.shell = &m_shell;
    with.createRegister = [this](long long, double amount) { return create(this, amount); };
    QPointer<OpenRegisterModal> modal =
        OpenRegisterModal::show(host, new OpenRegisterModalState(2, std::nullopt, with));
    EXPECT_FALSE(modal->findChild<QLabel*>("CashReturned"));
    auto* field = modal->findChild<QLineEdit*>("InitialAmount");
    auto* submit = modal->findChild<AppButton*>("Submit");
    field->clear();
    press(submit);
    EXPECT_TRUE(amounts.empty()) << "an empty amount is not submitted";
    QTest::keyClicks(field, "40");
    press(submit);
    EXPECT_EQ(amounts, std::vector<double>{40});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 2000));
    FakeTimers::settle();
    EXPECT_FALSE(host->findChild<QWidget*>("OpenRegisterShade"));
}

// The open-register dialog against the fake back office: what reaches it
// is what the cashier pressed Submit for.
class OpenRegisterKeysTest : public TopBarWidgetTest {
protected:
    void SetUp() override {
        TopBarWidgetTest::SetUp();
        ASSERT_TRUE(m_fake.listen());
        runTask(AuthRequirementsController().insertAuthData(m_fake.baseUrl(), FakeBackOffice::demoClientId,
                                                            FakeBackOffice::demoClientSecret));
        Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    }
    // The keys `gapMs` apart into the field, then Enter `enterAfterMs` after
    // the last, and time for whatever Enter started to reach the back office.
    void keysThenEnter(QLineEdit* field, const std::string& keys, int gapMs, int enterAfterMs) {
        for (const char c : keys) {
            QTest::keyClick(field, c);
            m_timers->advance(gapMs);
        }
        m_timers->advance(enterAfterMs);
        QTest::keyClick(field, Qt::Key_Return);
        m_timers->advance(300);
        QTest::qWait(50);
    }
    std::vector<RecordedRequest> openings() const {
        return m_fake.requestsTo("/connector/api/cash-register");
    }

    FakeBackOffice m_fake;
};

TEST_F(OpenRegisterKeysTest, AScannedCodeIsNeitherSubmittedNorAcceptedAndThePersonsAmountIs) {
    auto* host = own(new QWidget());
    host->resize(1024, 768);
    host->show();
    QPointer<OpenRegisterModal> modal = OpenRegisterModal::show(host, 2, std::nullopt);
    auto* field = modal->findChild<QLineEdit*>("InitialAmount");
    auto* submit = modal->findChild<AppButton*>("Submit");
    ASSERT_TRUE(field && submit);

    keysThenEnter(field, "4800001234511", 3, 3);
    EXPECT_TRUE(openings().empty()) << "the scanner's Enter submitted the code";
    EXPECT_TRUE(modal && modal->isVisible());
    EXPECT_EQ(field->text(), "0") << "a scan is no amount";
    ASSERT_FALSE(m_shell.messages().empty());
    EXPECT_EQ(m_shell.messages().back().text, DialogKeys::refusal("4800001234511"));

    field->selectAll();
    keysThenEnter(field, "48000012345", 150, 150);
    EXPECT_EQ(field->text(), "48000012345");
    press(submit);
    QTest::qWait(50);
    EXPECT_TRUE(openings().empty());
    EXPECT_TRUE(modal && modal->isVisible());
    ASSERT_FALSE(m_shell.messages().empty());
    EXPECT_EQ(m_shell.messages().back().text, "Enter an opening amount between 0 and 10,000,000.");
    EXPECT_EQ(submit->text(), "Submit");

    field->selectAll();
    keysThenEnter(field, "150", 150, 1000);
    EXPECT_TRUE(openings().empty()) << "Enter after a person's amount submits nothing either";
    press(submit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal || !modal->isVisible(); }, 3000));
    ASSERT_EQ(openings().size(), 1u);
    EXPECT_EQ(openings()[0].json(), (Json{{"location_id", 2}, {"initial_amount", 150.0}}));
}

TEST_F(TopBarWidgetTest, RegisterCardComputesAndHandsOverItsFigures) {
    std::vector<std::array<double, 4>> handed;
    auto* card = own(new RegisterCard(registerWith(), [&](double a, double b, double c, double d) {
        handed.push_back({a, b, c, d});
    }));
    EXPECT_TRUE(handed.empty());
    card->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handed.empty(); }, 1000));
    EXPECT_EQ(handed.back(), (std::array<double, 4>{480, 0, 480, 0}))
        << "seeded values after the first frame";

    auto* closing = card->findChild<QLineEdit*>("💵 Closing Amount");
    auto* deposit = card->findChild<QLineEdit*>("💳 Cash Deposit");
    ASSERT_TRUE(closing && deposit);
    struct Step {
        QLineEdit* field;
        const char* text;
        const char* balance;
        const char* difference;
    };
    const QString balance = "💸 Balance Retained";
    const QString difference = "⚠\xEF\xB8\x8F Difference Noticed";
    for (const Step& s : {Step{closing, "500", "480.00", "20.00"}, Step{deposit, "100", "400.00", "20.00"},
                          Step{closing, "600", "400.00", "120.00"}, Step{deposit, "", "600.00", "120.00"},
                          Step{closing, "abc", "600.00", "0.00"}}) {
        SCOPED_TRACE(s.text);
        s.field->setText(s.text);
        EXPECT_EQ(textOf(card, balance), s.balance);
        EXPECT_EQ(textOf(card, difference), s.difference);
    }
    EXPECT_EQ(handed.back(), (std::array<double, 4>{480, 0, 600, 0}));
}

TEST_F(TopBarWidgetTest, RegisterCardLabelsMissingValuesAndSections) {
    auto* bare = own(new RegisterCard(RegisterModel::fromJson(Json::object()), nullptr));
    for (const char* label : {"📅 Open Date:", "👤 Name:", "🔑 Username:", "🛠\xEF\xB8\x8F User Type:"})
        EXPECT_EQ(bare->findChild<QLabel*>(QString(label) + " value")->text(), "N/A") << label;
    EXPECT_EQ(bare->findChild<QLabel*>("💰 Opening Balance: value")->text(), "﷼ 0.00");
    EXPECT_EQ(textOf(bare, "💵 Closing Amount"), "0.00");
    EXPECT_EQ(textOf(bare, "⚠\xEF\xB8\x8F Difference Noticed"), "0.00");
    EXPECT_FALSE(bare->findChild<QWidget*>("📦 Product Details (0)"));

    auto* full = own(new RegisterCard(
        registerWith({{"product_details", Json::array({{{"product_name", "Tea"}, {"total_quantity", 2}}})},
                      {"product_details_by_brand", Json::array()},
                      {"types_of_service_details", Json::array({Json::object(), Json::object()})}}),
        nullptr));
    EXPECT_TRUE(full->findChild<QWidget*>("📦 Product Details (1)"));
    EXPECT_FALSE(full->findChild<QWidget*>("🏷\xEF\xB8\x8F Product Details by Brand (0)"))
        << "an empty list";
    EXPECT_TRUE(full->findChild<QWidget*>("🛎\xEF\xB8\x8F Types of Service (2)"));
}

TEST_F(TopBarWidgetTest, CloseDialogPostsTheCardsValuesOnce) {
    const std::vector<Json>& posted = m_posted;
    CloseRegisterDialog* dialog = closeDialogAtLocation6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<RegisterCard*>() != nullptr; }, 2000));
    EXPECT_FALSE(dialog->findChild<QLabel*>("Close all running orders before closing the register."));
    QTest::qWait(10);
    auto* close = dialog->findChild<IconButtonWidget*>("Close Register");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->state()->isClosing(); }, 2000));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].dump(), R"({"closingAmount":480.0,"cashDeposit":0.0,"balanceRetained":480.0,)"
                                R"("differenceNoticed":0.0,"locationId":6})");
    EXPECT_TRUE(dialog->isVisible()) << "a refused close keeps the dialog";

    auto* mode = dialog->findChild<QPushButton*>("ReceiptMode");
    EXPECT_EQ(mode->text(), "New Receipt");
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(mode->text(), "Bind with Past Receipt");
}

TEST_F(TopBarWidgetTest, EnterInTheClosingAmountsClosesNothingAndFlipsNothing) {
    CloseRegisterDialog* dialog = closeDialogAtLocation6();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<RegisterCard*>() != nullptr; }, 2000));
    for (const char* name : {"💵 Closing Amount", "💳 Cash Deposit"}) {
        SCOPED_TRACE(name);
        auto* field = dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
        ASSERT_TRUE(field);
        field->setFocus();
        for (const char c : std::string("4800001234511")) {
            QTest::keyClick(field, c);
            m_timers->advance(3);
        }
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(20);
        EXPECT_TRUE(m_posted.empty());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->findChild<QPushButton*>("ReceiptMode")->text().toStdString(), "New Receipt");
    }
}

TEST_F(TopBarWidgetTest, DrawerDialogCancelKeepsTheReason) {
    auto* button = own(new CashDrawerButton());
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->reasonDialog());
    auto* reason = button->reasonDialog()->findChild<QPlainTextEdit*>("Reason");
    QTest::keyClicks(reason, "float");
    QTest::mouseClick(button->reasonDialog()->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    FakeTimers::settle();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->reasonDialog());
    EXPECT_EQ(button->reasonDialog()->findChild<QPlainTextEdit*>("Reason")->toPlainText(), "float");
    button->reasonDialog()->reject();
}
