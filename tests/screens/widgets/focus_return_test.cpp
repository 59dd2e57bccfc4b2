#include "screens/widgets/focus_return.h"

#include "fake_sales_reads.h"
#include "helpers/app_globals.h"
#include "recording_shell_events.h"
#include "sale_fixture.h"
#include "sales_screen_fixture.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/final_paid_modal.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/product_list_widget.h"
#include "screens/home_widget/product_widget.h"
#include "screens/home_widget/top_bar_sub_widget/cash_drawer_button.h"
#include "shell_fixture.h"
#include "stamped_keys.h"
#include "state/home_widget/home_screen_state.h"
#include "window_sizes.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The modal dialogs over the sales screen that choose no first field of
// their own: each must still take the keyboard as it shows, hand it to the
// dialog beneath it as it closes, and the search box has it once the last
// one is gone.
class FocusReturnDialogs : public SalesScreenTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        SalesScreenTest::SetUp();
        AppGlobals::userRoles.clear();
    }
    HomeScreen* openSale() {
        HomeScreen* screen =
            open(Json{{"products", Json::array({Json{{"variationId", 11}, {"quantity", 2.0}}})},
                      {"types_of_service_id", "2"},
                      {"contact_id", 1}},
                 GetParam());
        settle();
        return screen;
    }
    // The reads answered and the events they posted handled (a dialog's
    // raising and the keys' return come as posted events).
    void settle() {
        SalesScreenTest::settle();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // A person's keys, 150 ms apart, to the widget with the keyboard, and
    // time for the last to be told from a scanner's.
    void typeByHand(const std::string& text) {
        for (const char c : text) {
            StampedKeys::type(nullptr, QChar(c), StampedKeys::stampNow());
            m_timers->advance(150);
            settle();
        }
        m_timers->advance(300);
        settle();
    }
    void click(QWidget* in, const char* name) {
        m_timers->advance(250); // past a button's press guard
        QWidget* button = in ? in->findChild<QWidget*>(name) : nullptr;
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    static std::string name(const QWidget* widget) {
        return widget
                   ? widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString()
                   : "none";
    }
    // What is wrong with where the keys are; empty when `window` is active
    // and `keys` has them.
    static std::string keysAway(const QWidget* window, const QWidget* keys) {
        if (QApplication::activeWindow() != window)
            return "active window " + name(QApplication::activeWindow());
        if (QApplication::focusWidget() != keys)
            return "keys with " + name(QApplication::focusWidget());
        return {};
    }
};

TEST_P(FocusReturnDialogs, EachTakesTheKeysAsItShowsAndEscClosesIt) {
    struct Case {
        const char* dialog;
        // Opens it (over the dialogs it needs) and gives the field that
        // must hold the keys.
        std::function<QWidget*(HomeScreen*)> open;
        const char* typed; // a person's keys, which land in that field
        std::function<QString(QWidget*)> text;
    };
    const auto lineText = [](QWidget* field) { return static_cast<QLineEdit*>(field)->text(); };
    const std::vector<Case> cases = {
        {"Add Product offer",
         [this](HomeScreen* screen) -> QWidget* {
             EXPECT_TRUE(screen->productPane()->filter()->searchBox()->hasFocus());
             typeByHand("zqx");
             m_timers->advance(1300);
             settle();
             QDialog* dialog = screen->productPane()->grid()->addProductDialog();
             return dialog ? dialog->findChild<QLineEdit*>("Product Name *") : nullptr;
         },
         "Milk", lineText},
        {"cash drawer reason",
         [this](HomeScreen* screen) -> QWidget* {
             auto* drawer = screen->findChild<CashDrawerButton*>();
             EXPECT_TRUE(drawer);
             if (!drawer)
                 return nullptr;
             m_timers->advance(250);
             QTest::mouseClick(drawer, Qt::LeftButton);
             settle();
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (window->objectName() == "ReasonDialog" && window->isVisible())
                     return window->findChild<QPlainTextEdit*>("Reason");
             return nullptr;
         },
         "till count", [](QWidget* field) { return static_cast<QPlainTextEdit*>(field)->toPlainText(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        HomeScreen* screen = openSale();
        QWidget* field = c.open(screen);
        ASSERT_TRUE(field);
        QPointer<QWidget> dialog = field->window();
        EXPECT_EQ(keysAway(dialog, field), "");
        typeByHand(c.typed);
        EXPECT_EQ(c.text(field), QString::fromLatin1(c.typed));
        StampedKeys::press(nullptr, Qt::Key_Escape, {}, StampedKeys::stampNow());
        settle();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        EXPECT_EQ(keysAway(screen, screen->productPane()->filter()->searchBox()), "");
        EXPECT_EQ(screen->state().cart().size(), 1u);
        delete screen;
    }
}

// A question asked over the payment dialog (as one whose answer is unknown
// is): it takes the keys as it shows; answered by Esc, it gives them back
// to the payment's amount, not to the screen beneath.
TEST_P(FocusReturnDialogs, ADialogClosedOverAnotherGivesItTheKeys) {
    HomeScreen* screen = openSale();
    click(screen, "paid");
    QPointer<FinalPaidModal> payment;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<FinalPaidModal*>(window); dialog && dialog->isVisible())
            payment = dialog;
    ASSERT_TRUE(payment);
    auto* amount = payment->findChild<QLineEdit*>("AmountField");
    ASSERT_TRUE(amount);
    ASSERT_EQ(keysAway(payment, amount), "");
    amount->selectAll();
    typeByHand("1");

    QPointer<QMessageBox> question = new QMessageBox(QMessageBox::Warning, "Answer unknown", "Send it again?",
                                                     QMessageBox::Yes | QMessageBox::No, payment);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->open();
    settle();
    EXPECT_EQ(keysAway(question, question->button(QMessageBox::Yes)), "");

    StampedKeys::press(nullptr, Qt::Key_Escape, {}, StampedKeys::stampNow());
    settle();
    EXPECT_TRUE(!question || !question->isVisible());
    ASSERT_TRUE(payment && payment->isVisible());
    EXPECT_EQ(keysAway(payment, amount), "");
    typeByHand("5");
    EXPECT_EQ(amount->text(), "15");
}

// Without a window manager a click beside a modal dialog over the screen
// gives the keyboard to the screen's window, which the dialog blocks (Qt
// drops the keys of a blocked window): the dialog on top takes it back, its
// field as it left it, so a person's keys land there. The "Add Product"
// offer, and a question asked over the payment dialog.
TEST_P(FocusReturnDialogs, TheKeyboardGivenToTheBlockedScreenGoesBackToTheModalDialog) {
    struct Case {
        const char* dialog;
        // Opens it and gives the field that holds the keys.
        std::function<QLineEdit*(HomeScreen*)> open;
    };
    const std::vector<Case> cases = {
        {"Add Product offer",
         [this](HomeScreen* screen) -> QLineEdit* {
             typeByHand("zqx");
             m_timers->advance(1300);
             settle();
             QDialog* dialog = screen->productPane()->grid()->addProductDialog();
             return dialog ? dialog->findChild<QLineEdit*>("Product Name *") : nullptr;
         }},
        {"a question over the payment dialog",
         [this](HomeScreen* screen) -> QLineEdit* {
             click(screen, "paid");
             FinalPaidModal* payment = nullptr;
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (auto* dialog = qobject_cast<FinalPaidModal*>(window); dialog && dialog->isVisible())
                     payment = dialog;
             if (!payment)
                 return nullptr;
             auto* question = new QDialog(payment);
             question->setAttribute(Qt::WA_DeleteOnClose);
             auto* field = new QLineEdit(question);
             field->setObjectName("Answer");
             question->setWindowModality(Qt::WindowModal);
             question->open();
             settle();
             return field;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        HomeScreen* screen = openSale();
        QLineEdit* field = c.open(screen);
        ASSERT_TRUE(field);
        QWidget* dialog = field->window();
        ASSERT_EQ(keysAway(dialog, field), "");

        QWindow* blocked = screen->window()->windowHandle();
        bool reached = false;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* focus) { reached |= focus == blocked; });
        screen->window()->activateWindow(); // as the X plug-in does for the clicked window
        settle();
        QObject::disconnect(watch);
        ASSERT_TRUE(reached) << "the screen's window never had the keyboard";
        EXPECT_EQ(keysAway(dialog, field), "");
        typeByHand("Milk");
        EXPECT_EQ(field->text(), "Milk");
        EXPECT_TRUE(dialog->isVisible());
        delete screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FocusReturnDialogs, ::testing::ValuesIn(shopWindowSizes()),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return windowSizeName(info.param);
                         });

} // namespace
