/*
 * Runs the stock screen against a local database with two products and a fake server holding one
 * opening stock line. Opening a card's popup fetches the lines from the fake, typing edits them,
 * and saving posts them back, where the recorded request shows what was sent. SetUp prepares
 * sign-in, location and data before it creates the screen, and waits for the second card, so the
 * tests start with both products displayed. Everything after a click may come later through the
 * event loop, hence the retrying checks.
 */
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "fake_back_office_fixture.h"
#include "fake_date_time_picker.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/stock/stock_screen.h"
#include "screens/widgets/barrier_dialog.h"
#include "screens/widgets/icon_button_widget.h"
#include "store_inputs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const std::string savePath = "/connector/api/opening-stock-save";

} // namespace

class StockScreenTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        ShellEvents::install(&m_shell);
        // The selected location, the products' location rows and the location of the stock line
        // below all have to be 1 to belong together.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        for (long long id : {1, 2}) {
            const std::string name = id == 1 ? "Karak" : "Kebab";
            runTask(
                ProductSqlite().insertProduct(StoreInputs::productMap({id, name, "K" + std::to_string(id)})));
            runTask(ProductLocationSqlite().insertProductLocation(id, 1));
            // The variation id is ten times the product id. Karak, product 1, gets variation 10,
            // which is the key under which its entries appear in the save request.
            runTask(VariationSqlite().insertVariation({{"variation_id", id * 10},
                                                       {"product_id", id},
                                                       {"template_name", "DUMMY"},
                                                       {"variation_name", "DUMMY"},
                                                       {"sub_sku", "S"},
                                                       {"dpp_inc_tax", "1.00"},
                                                       {"sp_inc_tax", "2.00"}}));
        }
        // Only Karak has stock on the server. The quantity is a string with four decimals, and the
        // popup's field shows it unchanged.
        m_fake.data()["opening_stock"]["1"] = {{"p",
                                                {{"v", Json::array({{{"quantity", "24.0000"},
                                                                     {"purchase_price", "0.5"},
                                                                     {"purchase_line_id", 7},
                                                                     {"location_id", 1}}})}}}};
        m_screen = std::make_unique<StockScreen>();
        m_screen->resize(900, 700);
        m_screen->show();
        QTRY_VERIFY(m_screen->findChild<QWidget*>("ProductCard2") != nullptr);
    }
    void TearDown() override {
        // The screen goes first, while the shell events and the base fixture it may use are still
        // in place.
        m_screen.reset();
        ShellEvents::uninstall(&m_shell);
        BackOfficeTest::TearDown();
    }

    void openPopupOfKarak() {
        QTest::mouseClick(m_screen->findChild<QWidget*>("AddStock1"), Qt::LeftButton, {}, QPoint(5, 5));
        // The popup is not expected right after the click, so its presence and visibility are
        // polled together. On failure only this helper returns, which is why the tests check the
        // pointer again.
        QTRY_VERIFY(m_screen->popup() != nullptr && m_screen->popup()->isVisible());
    }

    RecordingShellEvents m_shell;
    std::unique_ptr<StockScreen> m_screen;
};

TEST_F(StockScreenTest, AddStockShowsTheLinesAndSavesWhatWasTyped) {
    openPopupOfKarak();
    BarrierDialog* popup = m_screen->popup();
    ASSERT_NE(popup, nullptr);
    auto* quantity = popup->findChild<QLineEdit*>("Quantity0");
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->text(), "24.0000");
    // Without the selection the typed digits would be added to "24.0000" instead of replacing it.
    quantity->selectAll();
    QTest::keyClicks(quantity, "30");

    QTest::mouseClick(popup->findChild<QPushButton*>("AddRow"), Qt::LeftButton);
    QTRY_VERIFY(popup->findChild<QLineEdit*>("Note1") != nullptr);
    FakeDateTimePicker picker;
    // The answer has to be set before the click on the date field asks for it.
    picker.answer(QDate(2027, 3, 5));
    QTest::mouseClick(popup->findChild<QLineEdit*>("ExpDate1"), Qt::LeftButton);
    QTRY_COMPARE(popup->findChild<QLineEdit*>("ExpDate1")->text(), QString("2027-03-05"));
    QTest::keyClicks(popup->findChild<QLineEdit*>("Quantity1"), "4");

    FakeReply slow = FakeReply::json(200, {{"success", 1}});
    // The delay keeps the first save unanswered long enough for the second click to fall into it.
    slow.delayMs = 300;
    m_fake.script("POST", savePath, slow);
    auto* save = popup->findChild<QPushButton*>("Save");
    QTest::mouseClick(save, Qt::LeftButton);
    // Waiting for the disabled button makes sure the first save is under way. The next click must
    // then do nothing, which the single recorded request confirms.
    QTRY_VERIFY(!save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY(m_screen->popup() == nullptr);
    const auto requests = m_fake.requestsTo(savePath);
    ASSERT_EQ(requests.size(), 1u);
    // The path is product id, then variation id.
    const Json entries = requests[0].json()["stocks"]["1"]["10"];
    ASSERT_EQ(entries.size(), 2u);
    // The typed text "30" is sent as a number; a JSON string would not compare equal to 30.
    EXPECT_EQ(entries[0]["quantity"], 30);
    // The edited row keeps the id of the line it was loaded from, and the row added by hand
    // follows it as the second entry.
    EXPECT_EQ(entries[0]["purchase_line_id"], 7);
    EXPECT_EQ(entries[1]["quantity"], 4);
    EXPECT_EQ(entries[1]["exp_date"], "2027-03-05");
}

TEST_F(StockScreenTest, AClickOutsideCancelsAndTheSearchMayOpenAgain) {
    openPopupOfKarak();
    BarrierDialog* popup = m_screen->popup();
    ASSERT_NE(popup, nullptr);
    // Two pixels from the corner the click meets the barrier around the popup's content, which
    // closes it without a request.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(m_screen->popup() == nullptr);
    EXPECT_TRUE(m_fake.requestsTo(savePath).empty());

    // "karak" fits just one of the two products, and the popup then opens without a click on a
    // card.
    QTest::keyClicks(m_screen->findChild<QLineEdit*>("SearchProduct"), "karak");
    QTRY_VERIFY(m_screen->popup() != nullptr);
    // Counting the dialogs shows that the cancelled one is really gone and not merely hidden
    // behind the new one.
    EXPECT_EQ(m_screen->findChildren<BarrierDialog*>().size(), 1u);
}

// A screen opened again, or one card among many, decodes no icon of its own
// and carries no graphics effect; each screen still has a top bar of its own,
// drawn with the same icons.
TEST_F(StockScreenTest, CardsAndBarsShareTheirIconsAndCarryNoEffects) {
    StockScreen again;
    again.resize(900, 700);
    again.show();
    QTRY_VERIFY(again.findChild<QWidget*>("ProductCard2") != nullptr);

    std::vector<IconButtonWidget*> chips;
    for (StockScreen* screen : {m_screen.get(), &again})
        for (long long id : {1, 2})
            chips.push_back(screen->findChild<IconButtonWidget*>(QStringLiteral("AddStock%1").arg(id)));
    for (IconButtonWidget* chip : chips) {
        ASSERT_NE(chip, nullptr);
        EXPECT_FALSE(chip->icon().isNull());
        // Copies of one QIcon share a cache key, while icons loaded separately get different ones,
        // so equal keys prove sharing across cards and screens. The first round has already
        // checked that the front chip is not null.
        EXPECT_EQ(chip->icon().cacheKey(), chips.front()->icon().cacheKey());
    }
    // The cards draw their own looks: no effect on a card or anything in it.
    for (IconButtonWidget* chip : chips) {
        QWidget* card = chip->parentWidget();
        // The effect checks below mean something only if the chip's parent is the card, so this
        // stops the test if the nesting ever changes.
        ASSERT_TRUE(card->objectName().startsWith("ProductCard"));
        EXPECT_EQ(card->graphicsEffect(), nullptr);
        for (QWidget* widget : card->findChildren<QWidget*>())
            EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget->objectName().toStdString();
    }

    auto* bar = m_screen->findChild<TopBarWidget*>();
    auto* otherBar = again.findChild<TopBarWidget*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(otherBar, nullptr);
    // The bars must be two objects. Otherwise the icon comparison below would compare each button
    // with itself.
    EXPECT_NE(bar, otherBar);
    for (const char* name : {"Home", "Setting"}) {
        auto* mine = bar->findChild<QToolButton*>(name);
        auto* theirs = otherBar->findChild<QToolButton*>(name);
        ASSERT_NE(mine, nullptr) << name;
        ASSERT_NE(theirs, nullptr) << name;
        EXPECT_EQ(mine->icon().cacheKey(), theirs->icon().cacheKey()) << name;
    }
}
