/*
 * Drives the load screen through its chips and checks which tabs a user sees, that leaving a tab
 * destroys it, and that work it had begun on the store still ends. A chip press on another tab
 * replaces the current one, so page size and lists start anew while the store, the settings and
 * the log outlast it. The visible tabs follow from AppGlobals::userRoles, which the tests set
 * before the screen is built. A plain pointer to a tab must not be used once another chip is
 * pressed.
 */
#include "load_tab_fixture.h"

#include "screens/load_backend_widget/load_backend_data_screen.h"
#include "screens/load_backend_widget/business_locations_api_widget.h"
#include "screens/load_backend_widget/product_api_widget.h"
#include "screens/load_backend_widget/reference_api_widget.h"
#include "screens/widgets/app_button.h"
#include "state/load_backend_widget/load_backend_data_screen_state.h"
#include "state/load_backend_widget/product_api_widget_state.h"
#include "state/load_backend_widget/product_load_mark.h"
#include "state/load_backend_widget/reference_api_widget_state.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

QStringList chipTitles(const LoadBackendDataScreen& screen) {
    QStringList titles;
    for (QPushButton* chip : screen.chips())
        titles << chip->objectName();
    return titles;
}

class LoadBackendDataScreenTest : public LoadTabTest {
protected:
    // Chips are found by object name, the same name chipTitles() reads. A hidden tab has no chip
    // and gives null, which the tests click without a check, so ask only for visible titles.
    QPushButton* chip(LoadBackendDataScreen& screen, const QString& title) {
        return screen.findChild<QPushButton*>(title);
    }
};
INSTANTIATE_STORE_KINDS(LoadBackendDataScreenTest);

TEST_P(LoadBackendDataScreenTest, TheChipsAreTheTabsTheUserMaySee) {
    const QStringList all = {"Business Locations",
                             "Product",
                             "Payment Methods",
                             "Contact",
                             "Expense",
                             "Table",
                             "Waiter",
                             "Taxonomy",
                             "Type of Service",
                             "Location Price Group",
                             "Brand",
                             "Unit",
                             "Warranties"};
    struct Case {
        std::vector<std::string> hidden;
        QStringList chips;
        const char* firstTab;
    };
    // The keys name what is hidden. Of the 13 titles mid(0, 11) drops the last two, mid(2) the
    // first two, and the joined halves leave out index 5, Table; kitchenDisplay hides no chip.
    const Case cases[] = {
        {{}, all, "Business Locations"},
        // A restaurant hides units and warranties.
        {{"unit", "warranties"}, all.mid(0, 11), "Business Locations"},
        // Position 0 is the first visible tab.
        {{"businessLocation", "product"}, all.mid(2), "Payment Methods"},
        {{"kitchenDisplay", "table"}, QStringList(all.mid(0, 5)) + all.mid(6), "Business Locations"},
    };
    for (const Case& c : cases) {
        AppGlobals::userRoles = c.hidden;
        LoadBackendDataScreen screen;
        EXPECT_EQ(chipTitles(screen), c.chips);
        EXPECT_EQ(screen.state()->selectedPosition(), 0);
        ASSERT_NE(screen.currentTab(), nullptr);
        EXPECT_EQ(screen.currentTab()->objectName(), c.firstTab);
        EXPECT_TRUE(screen.chips().front()->isChecked());
        // The screen is destroyed at the end of each pass, so its first reading is allowed to end;
        // a tab of another type is not waited for.
        EXPECT_TRUE(waitUntil([&] {
            auto* tab = qobject_cast<ReferenceApiWidget*>(screen.currentTab());
            return !tab || !tab->state()->isLoading();
        }));
    }

    // Every tab hidden: no chip, and the card says so.
    std::vector<std::string> every;
    for (const LoadTabEntry& entry : LoadBackendDataScreenState::entries())
        every.push_back(entry.hiddenKey);
    AppGlobals::userRoles = every;
    LoadBackendDataScreen none;
    EXPECT_TRUE(none.chips().isEmpty());
    auto* text = qobject_cast<QLabel*>(none.currentTab());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No data available.");
}

TEST_P(LoadBackendDataScreenTest, OnlyTheSelectedTabLivesAndAReturnReadsAgain) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    LoadBackendDataScreen screen;
    chip(screen, "Product")->click();
    // QPointer turns null when the tab is destroyed, which is what shows later that the tab is
    // gone.
    QPointer<ProductApiWidget> product = qobject_cast<ProductApiWidget*>(screen.currentTab());
    ASSERT_TRUE(product);
    EXPECT_TRUE(chip(screen, "Product")->isChecked());
    EXPECT_FALSE(chip(screen, "Business Locations")->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !product->state()->isLoading(); }));
    QSignalSpy finished(product.data(), &ProductApiWidget::loadFinished);
    product->loadButton()->click();
    ASSERT_TRUE(finished.wait(30000) || !finished.isEmpty());
    product->pageSizeBox()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which stands for a choice by the user, so it is
    // emitted by hand.
    emit product->pageSizeBox()->activated(2);
    ASSERT_TRUE(waitUntil([&] { return !product->state()->isLoading(); }));
    EXPECT_EQ(product->state()->pageSize(), 100);

    // A tap on the selected chip changes nothing.
    chip(screen, "Product")->click();
    EXPECT_EQ(screen.currentTab(), product.data());
    EXPECT_TRUE(chip(screen, "Product")->isChecked());

    chip(screen, "Brand")->click();
    EXPECT_FALSE(product) << "the left tab is gone";
    ASSERT_TRUE(qobject_cast<ReferenceApiWidget*>(screen.currentTab()));
    // Changed behind the screen's back, so that only a fresh reading can show the new name.
    storedRows("UPDATE products SET name = 'Stored later' WHERE id = 1");

    chip(screen, "Product")->click();
    auto* again = qobject_cast<ProductApiWidget*>(screen.currentTab());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !again->state()->isLoading(); }));
    // 25 and not the 100 chosen before: the page size went with the old tab.
    EXPECT_EQ(again->state()->pageSize(), 25);
    EXPECT_EQ(again->pageSizeBox()->currentText(), "25");
    QStringList names;
    for (QWidget* card : again->productCards())
        for (QLabel* label : card->findChildren<QLabel*>())
            names << label->text();
    EXPECT_TRUE(names.contains("Stored later")) << "read from the store again";
}

TEST_P(LoadBackendDataScreenTest, ALeftLoadFinishesItsWritesAndNeitherReadsNorSettles) {
    LoadBackendDataScreen screen;
    auto* tab = qobject_cast<BusinessLocationsApiWidget*>(screen.currentTab());
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); }));
    // The test runs no event loop between the two clicks, so the answer does not arrive before the
    // tab is left.
    tab->loadButton()->click();
    chip(screen, "Brand")->click(); // mid-load: the fetch has not answered yet
    ASSERT_TRUE(waitUntil([&] { return m_log.contains("✅ Successfully stored 1 business locations."); }))
        << m_log.all();
    // Leaves time for a late settling or message to show before their absence is checked.
    QTest::qWait(200);
    EXPECT_EQ(countOf("BusinessLocations"), 1);
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::selectedLocationId))
        << "a left tab never settles the location";
    EXPECT_TRUE(m_shell.messages().empty());

    // The product tab: left in the middle of storing, the writes go on to the end.
    chip(screen, "Product")->click();
    auto* product = qobject_cast<ProductApiWidget*>(screen.currentTab());
    ASSERT_TRUE(waitUntil([&] { return !product->state()->isLoading(); }));
    QObject::connect(product->state(), &ProductApiWidgetState::countsChanged, &screen, [&] {
        // At 3 of 18 records, two products and everything after them are still to be written. The
        // pointer is cleared so this happens once, and the click is queued because a direct one
        // would destroy the tab while its state is still emitting.
        if (product && product->state()->storedCount() == 3) {
            product = nullptr;
            QMetaObject::invokeMethod(chip(screen, "Brand"), &QPushButton::click, Qt::QueuedConnection);
        }
    });
    product->loadButton()->click();
    // Combo components are stored last, so both being there means that all the writes are done.
    ASSERT_TRUE(waitUntil([&] { return countOf("combo_variations") == 2; })) << m_log.all();
    // Up since before the first write; down once the load found every record stored.
    ASSERT_TRUE(waitUntil([&] { return !ProductLoadMark::isRaised(); })) << m_log.all();
    EXPECT_EQ(countOf("products"), 5);
    EXPECT_EQ(countOf("product_variations"), 6);
    EXPECT_EQ(linesStartingWith("❌"), 0) << m_log.all();
}

TEST_P(LoadBackendDataScreenTest, ALeftDeleteEmptiesItsTables) {
    LoadBackendDataScreen screen;
    chip(screen, "Product")->click();
    auto* product = qobject_cast<ProductApiWidget*>(screen.currentTab());
    ASSERT_TRUE(waitUntil([&] { return !product->state()->isLoading(); }));
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    QSignalSpy finished(product, &ProductApiWidget::loadFinished);
    product->loadButton()->click();
    ASSERT_TRUE(finished.wait(30000) || !finished.isEmpty());
    product->deleteButton()->click();
    chip(screen, "Brand")->click();
    // combo_variations is the last of the four tables to be emptied, so its line ends the wait for
    // all of them.
    ASSERT_TRUE(waitUntil([&] { return m_log.contains("✅ All records deleted from combo_variations."); }))
        << m_log.all();
    for (const char* table : {"products", "product_locations", "product_variations", "combo_variations"})
        EXPECT_EQ(countOf(table), 0) << table;
}

} // namespace
