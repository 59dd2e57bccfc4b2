/*
 * Runs one tab widget through load, failed load, delete and tap, against a fake back office whose
 * data and replies the tests change. A table of members gives the kind, request path and expected
 * card, and the tests loop over it, so a new kind is covered by adding a row. A load stores
 * records and the cards show what is stored, which is why a second tab on the same kind can list
 * them without a successful request. The fake, the log, the recorded messages and the settings are
 * shared by all tabs of a test, so they are cleared between steps where a later check counts on
 * it.
 */
#include "load_tab_fixture.h"

#include "screens/load_backend_widget/reference_api_widget.h"
#include "screens/widgets/app_button.h"
#include "state/load_backend_widget/reference_api_widget_state.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>

#include <memory>

namespace {

// One member of the family, with the back-office path its load reads and
// one card that the demo data must give.
struct Member {
    // A reference, so the row points at the kind itself and the kind must outlive the table.
    const ReferenceTabKind& kind;
    // Has to match the path the load requests, or the scripted 500 is never met and the failed
    // load cannot be seen.
    const char* path;
    const char* firstLine;
    const char* secondLine;
};

// The "Home delivery" and "Selling Price ID: 25" rows hold only with the data that SetUp changes.
// Both read the same path.
const Member members[] = {
    {ReferenceTabKinds::paymentMethods, "/connector/api/business-location", "Cash", "Account ID: 1"},
    {ReferenceTabKinds::contacts, "/public/connector/api/contactapi", "Ahmed Al-Kuwari",
     "Mobile: +97455000001"},
    {ReferenceTabKinds::expenseCategories, "/connector/api/expense-categories", "Utilities", "Code: UT"},
    {ReferenceTabKinds::tables, "/connector/api/table", "Table 1", "Location ID: 1"},
    {ReferenceTabKinds::waiters, "/connector/api/waiter", "Omar", "Username: omar"},
    {ReferenceTabKinds::taxonomies, "/connector/api/taxonomy", "Drinks", "Parent ID: 0"},
    {ReferenceTabKinds::typesOfService, "/connector/api/types-of-service", "Delivery", "Home delivery"},
    {ReferenceTabKinds::locationPriceGroups, "/connector/api/types-of-service", "Service 1",
     "Selling Price ID: 25"},
    {ReferenceTabKinds::brands, "/connector/api/brand", "House", "Business ID: 1"},
    {ReferenceTabKinds::units, "/connector/api/unit", "Pieces", "Business ID: 1"},
    {ReferenceTabKinds::warranties, "/connector/api/warranties", "6 Months", "Duration: 6 Months"},
};

class ReferenceApiWidgetTest : public LoadTabTest {
protected:
    void SetUp() override {
        LoadTabTest::SetUp();
        // The demo's types of service have no description and no price.
        m_fake.data()["types_of_service"][0]["description"] = "Home delivery";
        // The value "25" is what the locationPriceGroups row expects in "Selling Price ID: 25".
        m_fake.data()["types_of_service"][0]["location_price_group"] = Json{{"1", "25"}};
    }
    // A fresh tab with its first reading done.
    std::unique_ptr<ReferenceApiWidget> open(const ReferenceTabKind& kind) {
        auto tab = std::make_unique<ReferenceApiWidget>(kind);
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(waitUntil([&] { return !tab->state()->isLoading(); })) << kind.title;
        return tab;
    }
    void load(ReferenceApiWidget& tab) {
        // The spy exists before the click, so a signal sent during the click is counted too. The
        // wait sees only new signals, hence the second check. A failed ASSERT leaves this helper,
        // not the calling test.
        QSignalSpy finished(&tab, &ReferenceApiWidget::loadFinished);
        tab.loadButton()->click();
        ASSERT_TRUE(finished.wait(20000) || !finished.isEmpty()) << tab.state()->kind().title;
    }
    // Returns once the state is idle again, since callers check the empty text straight
    // afterwards.
    void deleteAll(ReferenceApiWidget& tab) {
        tab.deleteButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !tab.state()->isLoading(); }));
    }
    // Both lines must match on the same row; a name on one card and the detail on another do not
    // count.
    static bool hasCard(ReferenceApiWidget& tab, const QString& first, const QString& second) {
        QAbstractItemModel* model = tab.cardView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(CardListModel::FirstLineRole).toString() == first &&
                index.data(CardListModel::SecondLineRole).toString() == second)
                return true;
        }
        return false;
    }
};
// The test parameter is the store, not the member, so each test loops over the members itself and
// names the current one with SCOPED_TRACE.
INSTANTIATE_STORE_KINDS(ReferenceApiWidgetTest);

TEST_P(ReferenceApiWidgetTest, EachMemberListsWhatItLoadedAndShowsAFailedLoadOnce) {
    for (const Member& m : members) {
        SCOPED_TRACE(m.kind.title);
        auto tab = open(m.kind);
        // Holds although earlier members in the loop have loaded, so typesOfService and
        // locationPriceGroups must keep their records apart despite the shared path.
        EXPECT_TRUE(tab->isShowingEmptyText());
        EXPECT_EQ(tab->emptyLabel()->text().toStdString(), m.kind.emptyText);

        load(*tab);
        EXPECT_FALSE(tab->isShowingEmptyText());
        EXPECT_TRUE(hasCard(*tab, QString::fromUtf8(m.firstLine), QString::fromUtf8(m.secondLine)));
        EXPECT_TRUE(m_shell.messages().empty()) << m_shell.allMessages();

        // The server fails: the controller's line once, the same words on the
        // message bar as an error, and the stored records still listed.
        m_fake.script("GET", m.path, FakeReply::json(500, {{"message", "Server Error"}}));
        // Drops the lines of the good load, so the count below covers the failed one alone.
        m_log.clear();
        auto again = open(m.kind);
        load(*again);
        const std::string prefix = std::string("❌ Error fetching online ") + m.kind.words + ": ";
        EXPECT_EQ(linesStartingWith(prefix), 1) << m_log.all();
        ASSERT_EQ(m_shell.messages().size(), 1u);
        // rfind from position 0 can match only at the start, so a result of 0 means the text
        // begins with the prefix.
        EXPECT_EQ(m_shell.messages()[0].text.rfind(prefix, 0), 0u) << m_shell.messages()[0].text;
        EXPECT_GT(m_shell.messages()[0].text.size(), prefix.size()) << "the error follows the words";
        EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
        EXPECT_TRUE(hasCard(*again, QString::fromUtf8(m.firstLine), QString::fromUtf8(m.secondLine)));
        m_fake.clearScripts();
        // Without both resets the next member would find this error among its messages, and
        // locationPriceGroups would still get the 500 scripted for typesOfService.
        m_shell = RecordingShellEvents();
    }
}

TEST_P(ReferenceApiWidgetTest, ContactsListOnlyCustomersAndAnEmptyFirstNameReadsUnknown) {
    // Changed before the load, because the load is what copies the name into the store.
    m_fake.data()["waiters"][0]["first_name"] = "";
    auto waiters = open(ReferenceTabKinds::waiters);
    load(*waiters);
    EXPECT_TRUE(hasCard(*waiters, "Unknown", "Username: omar"));

    auto contacts = open(ReferenceTabKinds::contacts);
    load(*contacts);
    // Three contacts are stored and two listed, so the filter acts on reading the store, not on
    // saving to it.
    EXPECT_EQ(contacts->cardView()->model()->rowCount(), 2) << "the supplier is stored, not listed";
    EXPECT_EQ(countOf("contacts"), 3);
}

TEST_P(ReferenceApiWidgetTest, DeleteAllEmptiesTheTableAndAnEmptyTableFailsOnlyLocally) {
    for (const Member& m : members) {
        SCOPED_TRACE(m.kind.title);
        auto tab = open(m.kind);
        load(*tab);
        ASSERT_FALSE(tab->isShowingEmptyText());
        m_log.clear();
        deleteAll(*tab);
        EXPECT_TRUE(m_log.contains(m.kind.deleted)) << m_log.all();
        EXPECT_TRUE(tab->isShowingEmptyText()) << "read again";
        EXPECT_EQ(countOf(m.kind.table), 0);

        m_log.clear();
        auto fresh = open(m.kind); // past the first tab's press guard
        deleteAll(*fresh);
        // Deleting from an already empty table counts as success on SQL Server and as a failure on
        // the other stores.
        if (onSqlServer()) {
            EXPECT_TRUE(m_log.contains(m.kind.deleted)) << m_log.all();
        } else {
            // Some kinds add a second text naming the table. It is joined to the first without a
            // break, so the two are looked for as one line.
            std::string failed = m.kind.deleteFailed;
            if (m.kind.deleteFailedAddsMessage)
                failed += "❌ Failed to delete data from " + std::string(m.kind.table);
            EXPECT_EQ(linesAmong({failed}).size(), 1u) << m_log.all();
            EXPECT_FALSE(m_log.contains(m.kind.deleted));
        }
        EXPECT_TRUE(fresh->isShowingEmptyText());
        EXPECT_TRUE(m_shell.messages().empty()) << "a delete is told on the console only";
    }
}

TEST_P(ReferenceApiWidgetTest, ATapOnATaxonomyChoosesOrDropsTheStartingCategory) {
    auto first = open(ReferenceTabKinds::taxonomies);
    load(*first);
    // Written before the second tab opens, so that tab must take its mark from the setting and not
    // from a tap.
    Settings::instance().setInt(SettingsKeys::selectedCategoryId, 2);
    auto tab = open(ReferenceTabKinds::taxonomies);
    QListView* view = tab->cardView();
    // The view needs a size and a layout before visualRect can give a card's place for the click.
    tab->resize(800, 600);
    tab->show();
    QAbstractItemModel* model = view->model();
    // Looks the row up afresh on each call, so no index is kept across a tap or reload that may
    // change the model. An unknown id gives an invalid index.
    auto indexOf = [&](long long id) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(CardListModel::IdRole).toLongLong() == id)
                return model->index(row, 0);
        return QModelIndex();
    };
    auto tap = [&](long long id) {
        const QModelIndex index = indexOf(id);
        ASSERT_TRUE(index.isValid()) << id;
        // Item views take mouse events on their viewport, and visualRect is in the viewport's
        // coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    };
    EXPECT_TRUE(indexOf(2).data(CardListModel::SelectedRole).toBool());
    EXPECT_FALSE(indexOf(1).data(CardListModel::SelectedRole).toBool());

    // Tapping the chosen category removes the setting altogether, while tapping another one stores
    // its id.
    tap(2);
    EXPECT_FALSE(Settings::instance().contains(SettingsKeys::selectedCategoryId));
    EXPECT_FALSE(indexOf(2).data(CardListModel::SelectedRole).toBool());
    tap(1);
    EXPECT_EQ(Settings::instance().getInt(SettingsKeys::selectedCategoryId), 1);
    EXPECT_TRUE(indexOf(1).data(CardListModel::SelectedRole).toBool());

    // A delete leaves the choice alone, though the category is gone.
    deleteAll(*tab);
    EXPECT_EQ(Settings::instance().getInt(SettingsKeys::selectedCategoryId), 1);

    // Other members take no choice.
    auto brands = open(ReferenceTabKinds::brands);
    // Category 1 is still stored here, so the empty selectedId also shows that brands do not pick
    // up that setting.
    brands->state()->tapCard(1);
    EXPECT_EQ(brands->state()->selectedId(), std::nullopt);
}

} // namespace
