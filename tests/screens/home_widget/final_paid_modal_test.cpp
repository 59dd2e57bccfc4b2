#include "screens/home_widget/final_paid_modal.h"

#include "fake_timers.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_checkout.h"
#include "screens/home_widget/summary_row.h"
#include "screens/widgets/app_button.h"
#include "shell_fixture.h"
#include "state/home_widget/sale/sale_session.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PaymentDialogWidgetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        m_host = own(new QWidget());
        m_host->resize(400, 300);
        m_host->show();
    }
    FinalPaidModal* open(double total, long long contactId = 2, std::optional<Json> payments = std::nullopt) {
        PaymentDialog::Sale sale;
        sale.finalTotal = total;
        sale.contactId = contactId;
        sale.typeOfServiceId = "2";
        sale.cart = Json::array({{{"variationId", 11}, {"price", total}, {"quantity", 1.0}}});
        sale.payments = std::move(payments);
        FinalPaidModalState::Collaborators with;
        with.routine = m_checkout.routine();
        with.handOff = [this](QCoro::Task<void> started) {
            ++m_handOffs;
            m_started.push_back(std::move(started));
        };
        auto* dialog = new FinalPaidModal(std::move(sale), std::move(with), m_host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &FinalPaidModal::dismissed, [this]() { ++m_dismissed; });
        dialog->show();
        m_dialog = dialog;
        return dialog;
    }
    template <typename W = QWidget> W* child(const char* name) const {
        W* found = m_dialog->findChild<W*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The cashier's keys into the field, a person's pace apart.
    void typeByHand(QWidget* field, const std::string& text) {
        for (const char c : text) {
            QTest::keyClick(field, c);
            m_timers->advance(120);
        }
    }
    void click(const char* name) {
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            FakeTimers::settle();
    }
    QString amountText() const { return m_dialog->findChild<QLineEdit*>("AmountField")->text(); }
    QString cardText() const { return m_dialog->findChild<QLineEdit*>("CardField")->text(); }
    QString row(const char* name) const { return m_dialog->findChild<SummaryRow*>(name)->value(); }
    // The topmost open dialog of a kind, by object name.
    static QWidget* openDialog(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }

    QWidget* m_host = nullptr;
    QPointer<FinalPaidModal> m_dialog;
    RecordingCheckout m_checkout;
    std::vector<QCoro::Task<void>> m_started;
    int m_handOffs = 0;
    int m_dismissed = 0;
};

// Each key shows the word of its key; the key itself reaches the amount
// field, and the Clear key works whatever its label reads.
TEST_F(PaymentDialogWidgetTest, KeypadInEnglishAndArabic) {
    struct Case {
        const char* language;
        const char* one;
        const char* clear;
    } cases[] = {{"en", "1", "Clear"}, {"ar", "١", "مسح"}};
    for (const Case& c : cases) {
        currentLanguage() = Language(c.language);
        open(45.5);
        EXPECT_EQ(amountText(), "45.5");
        EXPECT_EQ(cardText(), "0.0");
        EXPECT_EQ(row("change"), "﷼ 0.00");
        EXPECT_EQ(child<QPushButton>("1")->text(), QString::fromUtf8(c.one));
        EXPECT_EQ(child<QPushButton>("clear")->text(), QString::fromUtf8(c.clear));
        click("clear");
        EXPECT_EQ(amountText(), "");
        click("5");
        click("0");
        EXPECT_EQ(amountText(), "50") << c.language;
        EXPECT_EQ(row("change"), "﷼ 4.50");
        click("100");
        EXPECT_EQ(amountText(), "150.0");
        m_dialog->close();
        settle();
    }
}

// Only the cashier's own edits complement the other field; the keypad
// never does.
TEST_F(PaymentDialogWidgetTest, CashAndCardFieldsComplementTypedEditsOnly) {
    open(100);
    click("cashCard");
    EXPECT_EQ(child<AppButton>("cashCard")->options().type, ButtonType::primary);
    EXPECT_EQ(child<AppButton>("cash")->options().type, ButtonType::secondary);
    auto* amount = child<QLineEdit>("AmountField");
    auto* card = child<QLineEdit>("CardField");
    amount->selectAll();
    typeByHand(amount, "30");
    EXPECT_EQ(cardText(), "70.00");
    card->selectAll();
    typeByHand(card, "80");
    EXPECT_EQ(amountText(), "20.00");
    EXPECT_EQ(row("change"), "﷼ 0.00");

    click("clear");
    click("5");
    click("0");
    EXPECT_EQ(cardText(), "") << "the keypad leaves the card field alone";
    EXPECT_EQ(amountText(), "50");
    EXPECT_EQ(row("change"), "﷼ -50.00") << "cash and card less the total, below 0 too";
}

TEST_F(PaymentDialogWidgetTest, FullPaymentFullDueRewardAndStoredPayments) {
    open(90);
    typeByHand(child<QLineEdit>("AmountField"), "7");
    click("fullPayment");
    EXPECT_EQ(amountText(), "90.0");
    EXPECT_EQ(cardText(), "0.0");
    click("fullDue");
    EXPECT_EQ(amountText(), "0");
    EXPECT_EQ(child<AppButton>("RewardGiftButton")->text(), "RewardGiftButton");
    click("RewardGiftButton");
    EXPECT_EQ(row("total"), "﷼ 0.00");
    EXPECT_EQ(row("discountAmount"), "﷼ 90.00");
    EXPECT_EQ(amountText(), "0.00");
    click("confirm");
    ASSERT_EQ(m_checkout.maps().size(), 1u);
    const Json map = m_checkout.map(0);
    EXPECT_EQ(map["finalTotal"], 0.0);
    EXPECT_EQ(map["discount"], 90.0);
    EXPECT_EQ(map["paymentMethod"], "custom_pay_7");
    EXPECT_EQ(map["locationId"], 1);
    EXPECT_EQ(m_handOffs, 1);
    EXPECT_TRUE(m_dialog.isNull() || !m_dialog->isVisible()) << "closed at hand-off";
    EXPECT_EQ(m_dismissed, 0);

    open(50, 2, Json::parse(R"([{"method":"cash","amount":30.0},{"method":"card","amount":20.0}])"));
    EXPECT_EQ(amountText(), "30.0");
    EXPECT_EQ(cardText(), "20.0");
    EXPECT_TRUE(child<QLineEdit>("CardField")->isVisible());
    EXPECT_EQ(child<AppButton>("cashCard")->options().type, ButtonType::primary);
    m_dialog->close();
    settle();
    open(50, 2, Json::parse(R"([{"method":"custom_pay_2","amount":50.0}])"));
    for (const char* method : {"cash", "card", "cashCard", "RewardGiftButton"})
        EXPECT_EQ(child<AppButton>(method)->options().type, ButtonType::secondary) << method;
    click("confirm");
    EXPECT_EQ(m_checkout.map(1)["paymentMethod"], "custom_pay_2");
}

// The refusal uses its own texts in every language; after "OK" the dialog
// is still open and can be confirmed.
TEST_F(PaymentDialogWidgetTest, WalkInRefusalAndRetry) {
    for (const char* language : {"en", "ar"}) {
        currentLanguage() = Language(language);
        open(20, 1);
        auto* amount = child<QLineEdit>("AmountField");
        amount->selectAll();
        typeByHand(amount, "15");
        click("confirm");
        QWidget* refusal = openDialog("InsufficientPaymentDialog");
        ASSERT_TRUE(refusal) << language;
        EXPECT_EQ(refusal->findChild<QLabel*>("InsufficientPaymentTitle")->text(), "Insufficient Payment");
        EXPECT_EQ(refusal->findChild<QLabel*>("InsufficientPaymentText")->text(),
                  "Balance payment is not allowed for walk-in customers.");
        QTest::mouseClick(refusal->findChild<QPushButton*>("OK"), Qt::LeftButton);
        settle();
        EXPECT_FALSE(openDialog("InsufficientPaymentDialog"));
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_TRUE(m_checkout.maps().empty());
        m_timers->advance(500);
        amount->selectAll();
        typeByHand(amount, "20");
        click("confirm");
        EXPECT_EQ(m_handOffs, 1);
        m_handOffs = 0;
        m_checkout = RecordingCheckout();
        m_started.clear();
    }
}

// A payment no sale can take is refused at the field, nothing handed on;
// a sound one after it goes through. A text that is no number would be
// booked as nothing received (the customer here may pay less than the total).
TEST_F(PaymentDialogWidgetTest, NegativeHugeOrUnreadablePaymentIsRefused) {
    struct Case {
        const char* method; // the method button
        const char* amount;
        const char* card; // typed in "CASH + CARD" when not null
    };
    for (const Case& c : {Case{"cash", "-50", nullptr}, Case{"cash", "1e308", nullptr},
                          Case{"card", "10000000.01", nullptr}, Case{"cashCard", "20", "-5"},
                          Case{"cash", "1,500", nullptr}, Case{"card", "15 QR", nullptr},
                          Case{"cash", "12.5.0", nullptr}, Case{"cashCard", "5", "abc"}}) {
        open(20, 2);
        click(c.method);
        auto* amount = child<QLineEdit>("AmountField");
        amount->selectAll();
        typeByHand(amount, c.amount);
        if (c.card) {
            auto* card = child<QLineEdit>("CardField");
            card->selectAll();
            typeByHand(card, c.card);
        }
        click("confirm");
        EXPECT_EQ(m_handOffs, 0) << c.amount;
        EXPECT_TRUE(m_checkout.maps().empty()) << c.amount;
        ASSERT_FALSE(m_dialog.isNull());
        EXPECT_TRUE(m_dialog->isVisible()) << c.amount;
        auto* refusal = child<QLabel>("PaymentRefusal");
        EXPECT_TRUE(refusal->isVisible()) << c.amount;
        EXPECT_EQ(refusal->text(), "Enter a payment between 0 and 10,000,000.");

        click("cash");
        amount->selectAll();
        typeByHand(amount, "25");
        EXPECT_FALSE(refusal->isVisible()) << "a sound amount takes the message away";
        m_timers->advance(500); // past the press guard
        click("confirm");
        EXPECT_EQ(m_handOffs, 1) << c.amount;
        m_handOffs = 0;
        m_checkout = RecordingCheckout();
        m_started.clear();
    }
}

// Only "Yes" prints; a click outside the question answers false and keeps
// the dialog, a click outside the dialog hands nothing on.
TEST_F(PaymentDialogWidgetTest, PrintAnswersAndClicksOutside) {
    Settings::instance().setBool(SettingsKeys::printConfirmAlert, true);
    struct Case {
        const char* action; // a button of the question, or "" for a click outside it
        bool printed;
    } cases[] = {{"Yes", true}, {"No", false}, {"", false}};
    for (const Case& c : cases) {
        open(10);
        click("confirm");
        QWidget* question = openDialog("PrintQuestionDialog");
        ASSERT_TRUE(question);
        if (*c.action)
            QTest::mouseClick(question->findChild<QPushButton*>(c.action), Qt::LeftButton);
        else
            QTest::mouseClick(m_dialog, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        ASSERT_EQ(m_checkout.maps().size(), 1u) << c.action;
        EXPECT_EQ(m_checkout.map(0)["print_invoice"], c.printed) << c.action;
        m_checkout = RecordingCheckout();
        m_started.clear();
    }

    open(10);
    QTest::mouseClick(m_host, Qt::LeftButton);
    settle();
    EXPECT_TRUE(m_dialog.isNull() || !m_dialog->isVisible());
    EXPECT_EQ(m_dismissed, 1);
    EXPECT_TRUE(m_checkout.maps().empty());
}

// The dialog's panel is painted behind both panes: its margins left of the
// amounts and right of the keypad, top to bottom, are the panel's colour, so
// nothing of the screen beneath shows through beside the keypad.
TEST_F(PaymentDialogWidgetTest, PanelIsDrawnBehindBothPanes) {
    FinalPaidModal* dialog = open(86.5);
    settle();
    QWidget* keypad = child("Keypad");
    ASSERT_TRUE(keypad);
    const QImage image = dialog->grab().toImage();
    const QColor panel = dialog->palette().color(QPalette::Window);
    const QRect keys(keypad->mapTo(dialog, QPoint(0, 0)), keypad->size());
    ASSERT_GT(keys.left(), image.width() / 2) << "the keypad is in the right pane";
    ASSERT_LT(keys.right(), image.width() - 3);
    int wrong = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (const int x : {2, image.width() - 3})
            wrong += image.pixelColor(x, y) != panel;
    EXPECT_EQ(wrong, 0);
}

// The panel has an edge of its own all the way round. A window system may
// draw no frame round the dialog, and the sales screen's payment pane beneath
// its right half is the panel's own colour: without the edge the keypad
// seems to stand among the cart lines.
TEST_F(PaymentDialogWidgetTest, PanelHasAnEdgeOnEverySide) {
    FinalPaidModal* dialog = open(86.5);
    settle();
    const QImage image = dialog->grab().toImage();
    const QColor panel = dialog->palette().color(QPalette::Window);
    const QRect keys(child("Keypad")->mapTo(dialog, QPoint(0, 0)), child("Keypad")->size());
    const int right = image.width() - 1, bottom = image.height() - 1;
    // Level with the keypad: the outermost pixel on the right is not the
    // panel, and the panel starts just inside it.
    int edgeMissing = 0, panelMissing = 0;
    for (int y = keys.top(); y <= keys.bottom(); ++y) {
        edgeMissing += image.pixelColor(right, y) == panel;
        panelMissing += image.pixelColor(right - 2, y) != panel;
    }
    EXPECT_EQ(edgeMissing, 0);
    EXPECT_EQ(panelMissing, 0);
    // Every side, at a quarter, half and three quarters of its length.
    for (const int share : {1, 2, 3}) {
        const int x = image.width() * share / 4, y = image.height() * share / 4;
        EXPECT_NE(image.pixelColor(0, y), panel) << "left " << share;
        EXPECT_NE(image.pixelColor(right, y), panel) << "right " << share;
        EXPECT_NE(image.pixelColor(x, 0), panel) << "top " << share;
        EXPECT_NE(image.pixelColor(x, bottom), panel) << "bottom " << share;
    }
}

} // namespace

// Whoever opened it, the dialog refuses a sale the totals panel refuses: a
// stored order of -65 is not paid as -65.
TEST_F(PaymentDialogWidgetTest, ANegativeTotalIsRefusedAsTheTotalsPanelDoes) {
    open(-65, 2);
    click("confirm");
    EXPECT_EQ(m_handOffs, 0);
    EXPECT_TRUE(m_checkout.maps().empty());
    ASSERT_FALSE(m_dialog.isNull());
    auto* refusal = child<QLabel>("PaymentRefusal");
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), "The discount is more than the total.");
}

// A reopened sale whose last send got no answer: "Confirm" asks first, in a
// modal question; No keeps the dialog with nothing handed on, Yes hands the
// map on marked to be sent anyway.
TEST_F(PaymentDialogWidgetTest, AReopenedAnswerUnknownSaleAsksBeforeAnythingIsStored) {
    PaymentDialog::Sale sale;
    sale.saleId = "7";
    sale.finalTotal = 20;
    sale.contactId = 2;
    sale.typeOfServiceId = "2";
    FinalPaidModalState::Collaborators with;
    with.routine = m_checkout.routine();
    with.handOff = [this](QCoro::Task<void> started) {
        ++m_handOffs;
        m_started.push_back(std::move(started));
    };
    int checked = 0;
    with.sendCheck = [&checked](long long sellId) -> QCoro::Task<std::optional<std::string>> {
        ++checked;
        EXPECT_EQ(sellId, 7);
        co_return std::string("Invoice W00007 may already be on the back office. Send it anyway?");
    };
    m_dialog = new FinalPaidModal(std::move(sale), std::move(with), m_host);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();

    const auto answer = [&](QMessageBox::StandardButton button) {
        QPointer<QMessageBox> box;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            box = m_dialog->findChild<QMessageBox*>("AnswerUnknownQuestion");
            return box && box->isVisible();
        }));
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        EXPECT_EQ(box->text(), "Invoice W00007 may already be on the back office. Send it anyway?");
        box->button(button)->click();
        settle();
    };
    QTest::mouseClick(child<QPushButton>("confirm"), Qt::LeftButton);
    answer(QMessageBox::No);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(m_handOffs, 0);
    EXPECT_TRUE(m_checkout.maps().empty());
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(m_dialog->isVisible());

    m_timers->advance(500); // past the press guard
    QTest::mouseClick(child<QPushButton>("confirm"), Qt::LeftButton);
    answer(QMessageBox::Yes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_handOffs == 1; }));
    ASSERT_EQ(m_checkout.maps().size(), 1u);
    EXPECT_EQ(m_checkout.map(0)["sendAnyway"], true);
}

// Opened by the totals panel with its session: "Confirm" starts the
// session's checkout (the session's routine takes the map, the opener's
// hand-off is not called), which runs until that routine ends.
TEST_F(PaymentDialogWidgetTest, WithASessionConfirmStartsTheSessionsCheckout) {
    RecordingCheckout sessionRoutine;
    SaleSession session({}, nullptr, sessionRoutine.routine());
    PaymentDialog::Sale sale;
    sale.finalTotal = 30;
    sale.contactId = 2;
    sale.typeOfServiceId = "2";
    sale.cart = Json::array({{{"variationId", 11}, {"price", 30.0}, {"quantity", 1.0}}});
    FinalPaidModalState::Collaborators with;
    with.routine = m_checkout.routine();
    with.handOff = [this](QCoro::Task<void> started) {
        ++m_handOffs;
        m_started.push_back(std::move(started));
    };
    with.session = &session;
    m_dialog = new FinalPaidModal(std::move(sale), std::move(with), m_host);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();

    click("confirm");
    ASSERT_EQ(sessionRoutine.maps().size(), 1u);
    EXPECT_EQ(sessionRoutine.map(0)["finalTotal"], 30.0);
    EXPECT_TRUE(m_checkout.maps().empty());
    EXPECT_EQ(m_handOffs, 0);
    EXPECT_TRUE(session.checkoutRunning());
    sessionRoutine.finish(0);
    EXPECT_FALSE(session.checkoutRunning());
}
