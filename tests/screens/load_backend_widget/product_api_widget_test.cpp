#include "load_tab_fixture.h"
#include "process_mssql.h"

#include "screens/load_backend_widget/product_api_widget.h"
#include "screens/widgets/app_button.h"
#include "state/load_backend_widget/product_api_widget_state.h"
#include "state/load_backend_widget/product_load_mark.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

namespace {

// What both stores write after each stored row, by kind in storing order.
const std::vector<std::string> insertedLines = {
    "✅ Product Inserted Successfully", "✅ Product Location Inserted Successfully",
    "✅ Variation Inserted Successfully", "✅ Combo Variation Inserted Successfully"};
const char* kitchenWrite = "📌 Updating Kitchen ID for Product ID: ";

class ProductApiWidgetTest : public LoadTabTest {
protected:
    void SetUp() override {
        LoadTabTest::SetUp();
        // The demo products are sold at location 1.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    std::unique_ptr<ProductApiWidget> open() {
        auto tab = std::make_unique<ProductApiWidget>();
        EXPECT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); }));
        return tab;
    }
    void load(ProductApiWidget& tab) {
        QSignalSpy finished(&tab, &ProductApiWidget::loadFinished);
        tab.loadButton()->click();
        ASSERT_TRUE(finished.wait(60000) || !finished.isEmpty());
    }
    // The tab opened and loaded while the local store refuses every row
    // written to `table` with `error`.
    std::unique_ptr<ProductApiWidget> loadRefusing(const std::string& table, const std::string& error) {
        storedRows("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, '" + error +
                   "'); END");
        auto tab = open();
        load(*tab);
        return tab;
    }
    void deleteAll(ProductApiWidget& tab) {
        QSignalSpy finished(&tab, &ProductApiWidget::deleteFinished);
        tab.deleteButton()->click();
        ASSERT_TRUE(finished.wait(20000) || !finished.isEmpty());
    }
    static QLineEdit* kitchenField(ProductApiWidget& tab, long long productId) {
        for (QWidget* card : tab.productCards())
            if (card->objectName() == QString::number(productId))
                return card->findChild<QLineEdit*>("Kitchen ID");
        return nullptr;
    }
    // Waits until the kitchen-id writes so far have reached the store.
    void waitForKitchenWrites(long long count) {
        EXPECT_TRUE(waitUntil([&] { return linesStartingWith(kitchenWrite) >= count; })) << m_log.all();
        EXPECT_TRUE(waitUntil([&] {
            return linesStartingWith("✅ Kitchen ID Updated Successfully") +
                       linesStartingWith("❌ Error while updating Kitchen ID") >=
                   count;
        }));
    }
    long long storedKitchenId(long long productId) {
        const Rows rows =
            storedRows("SELECT kitchen_id FROM products WHERE id = " + std::to_string(productId));
        return rows.at(0).at("kitchen_id").is_null() ? -1 : rows.at(0).at("kitchen_id").get<long long>();
    }
};
INSTANTIATE_STORE_KINDS(ProductApiWidgetTest);

TEST_P(ProductApiWidgetTest, ALoadCountsEveryRecordAsItIsStoredThenListsTheCatalogue) {
    auto tab = open();
    EXPECT_EQ(tab->progressText(), "Loading 0 / 0");
    EXPECT_EQ(tab->sectionTitles(), (QStringList{"📦 Products (0)", "🛠 Variations (0)", "📍 Locations (0)",
                                                 "🛒 Combo Variations (0)"}));
    std::vector<long long> counts;
    QObject::connect(tab->state(), &ProductApiWidgetState::countsChanged, tab.get(), [&] {
        EXPECT_EQ(tab->state()->totalCount(), 18);
        counts.push_back(tab->state()->storedCount());
        EXPECT_EQ(tab->progressText(), QString("Loading %1 / 18").arg(tab->state()->storedCount()));
    });
    load(*tab);
    // 5 products, 5 product locations, 6 variations, 2 combo components.
    std::vector<long long> expected;
    for (long long i = 0; i <= 18; ++i)
        expected.push_back(i);
    EXPECT_EQ(counts, expected);
    // Products, links, variations, combo components, in that order.
    std::vector<size_t> kinds;
    for (const std::string& line : m_log.lines())
        for (size_t k = 0; k < insertedLines.size(); ++k)
            if (line.rfind(insertedLines[k], 0) == 0)
                kinds.push_back(k);
    EXPECT_EQ(kinds, (std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3}))
        << m_log.all();
    EXPECT_EQ(tab->sectionTitles(), (QStringList{"📦 Products (5)", "🛠 Variations (0)", "📍 Locations (5)",
                                                 "🛒 Combo Variations (2)"}));
    EXPECT_EQ(countOf("product_variations"), 6);
    EXPECT_FALSE(tab->isShowingProgress());
    EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
    const QModelIndex combo = tab->state()->comboVariations()->index(0, 0);
    EXPECT_EQ(combo.data(CardListModel::FirstLineRole).toString(), "Variation ID: 11");
    EXPECT_EQ(combo.data(CardListModel::SecondLineRole).toString(), "Quantity: 1");
    const QModelIndex link = tab->state()->locations()->index(0, 0);
    EXPECT_EQ(link.data(CardListModel::FirstLineRole).toString(), "Location ID: 1");
    EXPECT_EQ(link.data(CardListModel::SecondLineRole).toString(), "Product ID: 1");
}

TEST_P(ProductApiWidgetTest, AFailedFetchStoresNothingIsShownAndTheListsAreReadAgain) {
    load(*open());
    auto tab = open();
    ASSERT_EQ(tab->productCards().size(), 5);
    storedRows("DELETE FROM products WHERE id = 5");
    m_fake.script("GET", "/public/connector/api/product",
                  FakeReply::json(500, {{"message", "Server Error"}}));
    m_log.clear();
    load(*tab);
    EXPECT_EQ(tab->state()->totalCount(), 0);
    EXPECT_EQ(tab->progressText(), "Loading 0 / 0");
    EXPECT_EQ(tab->productCards().size(), 4) << "read again";
    EXPECT_EQ(linesStartingWith("❌ Error fetching online products: "), 1) << m_log.all();
    EXPECT_EQ(linesStartingWith("❌ Error fetching online data: "), 0);
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text.rfind("❌ Error fetching online products: ", 0), 0u);
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
}

TEST_P(ProductApiWidgetTest, ASecondLoadStopsAtTheFirstStoredProductOnlyLocally) {
    load(*open());
    storedRows("UPDATE products SET name = 'Renamed' WHERE id = 1");
    Settings::instance().setBool(SettingsKeys::productLoadCut, true);
    auto tab = open();
    storedRows("UPDATE products SET name = 'Renamed again' WHERE id = 1");
    m_log.clear();
    load(*tab);
    const auto names = [&] {
        QStringList shown;
        for (QWidget* card : tab->productCards())
            for (QLabel* label : card->findChildren<QLabel*>())
                shown << label->text();
        return shown;
    };
    if (onSqlServer()) {
        // Refusals come back as error maps: the load goes on and reads again.
        EXPECT_EQ(tab->state()->storedCount(), 18);
        EXPECT_TRUE(names().contains("Renamed again"));
        EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
        // Every answer was a refusal, yet the store holds every record.
        EXPECT_FALSE(ProductLoadMark::isRaised());
    } else {
        EXPECT_EQ(tab->state()->storedCount(), 0);
        EXPECT_EQ(linesStartingWith("❌ Error fetching online data: "), 1) << m_log.all();
        EXPECT_TRUE(names().contains("Renamed")) << "not read again";
        ASSERT_EQ(m_shell.messages().size(), 1u);
        EXPECT_EQ(m_shell.messages()[0].text,
                  "Some of these records are already stored: press Delete All first to load them again.");
        EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
        EXPECT_TRUE(ProductLoadMark::isRaised()) << "refused before writing: as it was";
    }
    EXPECT_FALSE(tab->state()->isLoading());
}

// Only the store's refusal of a stored id reads as records already stored;
// another refusal in the same words is shown as the store's error.
TEST_P(ProductApiWidgetTest, AnotherRefusalIsNotTakenForAStoredRecord) {
    if (onSqlServer())
        GTEST_SKIP() << "the local store's refusals";
    auto tab = loadRefusing("products", "UNIQUE constraint failed: products.id");
    EXPECT_EQ(linesStartingWith("❌ Error fetching online data: "), 1) << m_log.all();
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text.rfind("❌ Error fetching online data: ", 0), 0u)
        << m_shell.messages()[0].text;
    EXPECT_EQ(countOf("products"), 0);
}

TEST_P(ProductApiWidgetTest, ALinkWhoseIdCollidesIsSkippedAndTheLoadGoesOn) {
    // Product 1 at location 23 and product 12 at location 3 both join to 123.
    Json products = m_fake.data()["products"];
    Json twelve = products[1];
    twelve["id"] = 12;
    twelve["product_variations"][0]["variations"][0]["id"] = 121;
    twelve["product_variations"][0]["variations"][0]["product_id"] = 12;
    twelve["product_locations"] = Json::array({Json{{"id", 3}, {"name", "Other"}}});
    products[0]["product_locations"] = Json::array({Json{{"id", 23}, {"name", "Far"}}});
    m_fake.data()["products"] = Json::array({products[0], twelve});
    Settings::instance().setBool(SettingsKeys::productLoadCut, true);
    auto tab = open();
    load(*tab);
    EXPECT_EQ(tab->state()->storedCount(), tab->state()->totalCount());
    EXPECT_EQ(countOf("product_locations"), 1);
    EXPECT_EQ(countOf("product_variations"), 2) << "stored after the refused link";
    EXPECT_TRUE(
        m_log.contains("⚠️ Skipped product location of product 12 and 3: its id 123 is held by "
                       "product 1 and 23"))
        << m_log.all();
    EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
    EXPECT_FALSE(ProductLoadMark::isRaised()) << "a skipped link is no cut";
}

TEST_P(ProductApiWidgetTest, ThePageSizeLimitsTheListedProductsNotTheirCount) {
    serveProducts(300);
    auto tab = open();
    load(*tab);
    EXPECT_EQ(tab->pageSizeBox()->currentText(), "25");
    EXPECT_EQ(tab->productCards().size(), 25);
    EXPECT_EQ(tab->sectionTitles().at(0), "📦 Products (300)") << "the number stored, not the page size";
    tab->pageSizeBox()->setCurrentIndex(3);
    emit tab->pageSizeBox()->activated(3);
    ASSERT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); }));
    EXPECT_EQ(tab->state()->pageSize(), 200);
    EXPECT_EQ(tab->productCards().size(), 200);
    EXPECT_EQ(tab->sectionTitles().at(0), "📦 Products (300)");
    EXPECT_EQ(tab->productCards().front()->objectName(), "1") << "first by name";
}

TEST_P(ProductApiWidgetTest, DeleteAllGoesOnPastAnEmptyTable) {
    auto tab = open();
    load(*tab);
    storedRows("DELETE FROM product_variations");
    m_log.clear();
    deleteAll(*tab);
    for (const char* table : {"products", "product_locations", "combo_variations"})
        EXPECT_EQ(countOf(table), 0) << table;
    std::vector<std::string> expected = {
        "✅ All records deleted from products.", "✅ All records deleted from product_locations.",
        "✅ All records deleted from product_variations.", "✅ All records deleted from combo_variations."};
    const std::string failed =
        "❌ Failed to delete records from product_variations. ❌ Failed to delete data from product_variations";
    if (!onSqlServer())
        expected[2] = failed;
    std::vector<std::string> all = expected;
    all.push_back(failed);
    EXPECT_EQ(linesAmong(all), expected) << m_log.all();
    EXPECT_EQ(tab->sectionTitles().at(0), "📦 Products (0)");
    EXPECT_FALSE(tab->isShowingProgress());
}

TEST_P(ProductApiWidgetTest, KitchenIdKeystrokesWriteEachNewNumberInOrder) {
    m_fake.data()["products"][0]["kitchen_id"] = 1;
    load(*open());
    struct Case {
        const char* name;
        std::vector<QString> texts; // the field's text after each keystroke
        long long writes;
        long long stored; // -2: the value from before
    };
    const Case cases[] = {
        {"the example: 1 equals the listed id, 12 is new", {"", "1", "12"}, 1, 12},
        {"back to the listed id after a write", {"12", "1"}, 2, 1},
        {"nothing typed", {""}, 0, -2},
        {"not plain digits", {"1a", "-3", " 4", "+5", QString::fromUtf8("٣"), "1.0"}, 0, -2},
        {"beyond 64 bits", {"99999999999999999999"}, 0, -2},
        {"the largest 64-bit number", {"9223372036854775807"}, 1, 9223372036854775807LL},
        {"fast typing", {"2", "23", "234", "2345", "23456"}, 5, 23456},
    };
    long long sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tab = open();
        QLineEdit* field = kitchenField(*tab, 1);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->text(), "1") << "the listed kitchen id";
        // A value the store holds that no keystroke here writes; the field
        // still compares with the listed one.
        storedRows("UPDATE products SET kitchen_id = 77 WHERE id = 1");
        for (const QString& text : c.texts)
            field->setText(text);
        // A write on another product after them, so that all before it are done.
        kitchenField(*tab, 2)->setText("5");
        sent += c.writes + 1;
        waitForKitchenWrites(sent);
        EXPECT_EQ(linesStartingWith(kitchenWrite), sent) << m_log.all();
        EXPECT_EQ(storedKitchenId(1), c.stored == -2 ? 77 : c.stored);
        storedRows("UPDATE products SET kitchen_id = 1 WHERE id = 1");
        storedRows("UPDATE products SET kitchen_id = NULL WHERE id = 2");
    }
}

TEST_P(ProductApiWidgetTest, RetailCardsHaveNoKitchenIdField) {
    load(*open());
    AppGlobals::userRoles = {"table", "kitchenDisplay"};
    auto tab = open();
    ASSERT_EQ(tab->productCards().size(), 5);
    EXPECT_EQ(kitchenField(*tab, 1), nullptr);
}

} // namespace

// A load cut short in an earlier run (ProductLoadMarkTest ends one with a
// kill): the tab says so, with what to do on the store in use, until a load
// stores every record. On SQL Server "Delete All" would empty every till's
// catalogue, and a new load goes on past what is stored.
TEST_P(ProductApiWidgetTest, ACutLoadIsToldOnTheTabWithTheStoresAdviceUntilALoadStoresEveryRecord) {
    Settings::instance().setBool(SettingsKeys::productLoadCut, true);
    auto tab = open();
    const std::string told = tab->cutLoadText().toStdString();
    EXPECT_NE(told.find("cut short"), std::string::npos) << told;
    if (onSqlServer()) {
        EXPECT_NE(told.find("press \"Load From Online\" again"), std::string::npos) << told;
        EXPECT_EQ(told.find("press \"Delete All\""), std::string::npos) << told;
    } else {
        EXPECT_NE(told.find("press \"Delete All\", then \"Load From Online\""), std::string::npos) << told;
    }
    load(*tab);
    EXPECT_EQ(tab->state()->storedCount(), 18);
    EXPECT_EQ(tab->cutLoadText(), "");
    EXPECT_FALSE(ProductLoadMark::isRaised());
}

// A load whose store refuses every variation leaves products without
// variations: marked, as a killed one is. The local store stops at the first
// refusal; SQL Server answers each with an error map and the load goes on to
// its end, and says once how many records the store lacks and why.
TEST_P(ProductApiWidgetTest, ALoadThatStopsAfterWritingRecordsIsMarkedAsCut) {
    const std::string trigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON product_variations BEGIN SELECT RAISE(ABORT, 'disk I/O "
        "error'); END";
    std::unique_ptr<ProductApiWidget> tab;
    if (onSqlServer()) {
        standInSqlite(mssql().standIn(), trigger);
        tab = open();
        load(*tab);
    } else {
        tab = loadRefusing("product_variations", "disk I/O error");
    }
    EXPECT_EQ(countOf("products"), 5);
    EXPECT_EQ(countOf("product_variations"), 0);
    EXPECT_TRUE(ProductLoadMark::isRaised());
    EXPECT_NE(tab->cutLoadText().toStdString().find("cut short"), std::string::npos);
    ASSERT_EQ(m_shell.messages().size(), 1u) << m_shell.allMessages();
    const std::string told = m_shell.messages()[0].text;
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
    if (onSqlServer()) {
        EXPECT_EQ(tab->state()->storedCount(), 18) << "the count rises at each answer";
        EXPECT_EQ(told.rfind("❌ 6 of 18 records were not stored: ❌ Error while inserting variation: ", 0), 0u)
            << told;
        EXPECT_NE(told.find("disk I/O error"), std::string::npos) << told;
        EXPECT_EQ(linesStartingWith("❌ 6 of 18 records were not stored: "), 1) << "once";
        // What a new start tells, with SQL Server's advice.
        EXPECT_EQ(ProductLoadMark::notice(), ProductLoadMark::noticeFor(true));
        standInSqlite(mssql().standIn(), "DROP TRIGGER refuse");
    } else {
        EXPECT_EQ(told.rfind("❌ Error fetching online data: ", 0), 0u) << told;
        storedRows("DROP TRIGGER refuse");
        deleteAll(*tab);
    }
    auto again = open();
    EXPECT_NE(again->cutLoadText(), "") << "told until a load stores every record";
    m_shell.clearMessages();
    load(*again);
    EXPECT_EQ(countOf("product_variations"), 6);
    EXPECT_EQ(again->cutLoadText(), "");
    EXPECT_FALSE(ProductLoadMark::isRaised());
    EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
}

// The SQL Server link is lost after seven records: every later write and
// the check after them fail alike. The load goes on to its end, counts what
// it could not store by the answers and leaves the mark up; once the link is
// back, a load takes it down.
TEST_P(ProductApiWidgetTest, ALoadThatLosesItsStorePartWayIsMarkedAsCut) {
    if (!onSqlServer())
        GTEST_SKIP() << "the local store has no link to lose";
    mssql().standIn().loseLinkAfterInserts(7);
    auto tab = open();
    load(*tab);
    EXPECT_EQ(tab->state()->storedCount(), 18);
    EXPECT_TRUE(ProductLoadMark::isRaised());
    EXPECT_NE(tab->cutLoadText().toStdString().find("cut short"), std::string::npos);
    ASSERT_EQ(m_shell.messages().size(), 1u) << m_shell.allMessages();
    EXPECT_EQ(m_shell.messages()[0].text,
              "❌ 11 of 18 records were not stored: ❌ Error while inserting product location: "
              "Communication link failure");

    mssql().standIn().loseLinkAfterInserts(std::nullopt);
    EXPECT_EQ(countOf("products"), 5);
    EXPECT_EQ(countOf("product_locations"), 2);
    m_shell.clearMessages();
    load(*open());
    EXPECT_EQ(countOf("product_variations"), 6);
    EXPECT_FALSE(ProductLoadMark::isRaised());
    EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
}

// An answer without a product list stores nothing, is told where a failed
// fetch is, and leaves the mark as it was; an empty list is an empty catalogue.
TEST_P(ProductApiWidgetTest, AnAnswerWithoutAProductListIsToldAndStoresNothing) {
    struct Case {
        Json answer;
        const char* told; // "" for nothing told
        bool markedBefore;
    };
    const Case cases[] = {
        {Json{{"error", "down"}}, "❌ The back office sent no product list: down", false},
        {Json{{"data", nullptr}, {"message", "Maintenance"}}, "❌ The back office sent no product list: Maintenance",
         true},
        {Json{{"data", Json::object()}}, "❌ The back office sent no product list.", false},
        {Json{{"data", Json::array()}}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        Settings::instance().setBool(SettingsKeys::productLoadCut, c.markedBefore);
        m_fake.script("GET", "/public/connector/api/product", FakeReply::json(200, c.answer));
        m_shell.clearMessages();
        auto tab = open();
        load(*tab);
        EXPECT_EQ(tab->state()->totalCount(), 0);
        EXPECT_EQ(countOf("products"), 0);
        EXPECT_EQ(ProductLoadMark::isRaised(), c.markedBefore);
        if (*c.told) {
            ASSERT_EQ(m_shell.messages().size(), 1u) << m_shell.allMessages();
            EXPECT_EQ(m_shell.messages()[0].text, c.told);
            EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
        } else {
            EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();
        }
        m_fake.clearScripts();
    }
}

// A failed fetch, and on the local store a second load refused at its first
// product, write nothing: the mark stays as it was, up or down.
TEST_P(ProductApiWidgetTest, ALoadThatWritesNothingLeavesTheMarkAsItWas) {
    load(*open());
    for (const bool markedBefore : {false, true}) {
        SCOPED_TRACE(markedBefore ? "marked before" : "not marked before");
        Settings::instance().setBool(SettingsKeys::productLoadCut, markedBefore);
        if (!onSqlServer()) {
            auto refused = open();
            load(*refused);
            EXPECT_EQ(refused->state()->storedCount(), 0) << "refused at the first product";
            EXPECT_EQ(ProductLoadMark::isRaised(), markedBefore);
        }
        m_fake.script("GET", "/public/connector/api/product",
                      FakeReply::json(500, {{"message", "Server Error"}}));
        auto tab = open();
        load(*tab);
        EXPECT_EQ(tab->state()->totalCount(), 0);
        EXPECT_EQ(ProductLoadMark::isRaised(), markedBefore);
        EXPECT_EQ(tab->cutLoadText().isEmpty(), !markedBefore);
        m_fake.clearScripts();
    }
}
