/*
 * Runs the reference data controllers against a fake API and a real store, with the same tests
 * repeated for the local file and for SQL Server. A test shapes the fake's data, downloads through
 * a controller's getOnline method into the store chosen in the settings, and then reads back
 * through a new controller or by direct SQL. Since the store choice sits in shared settings, a
 * test that switches it has to switch it back before it goes on. Log lines are checked along with
 * the results, so their wording is part of what these tests fix.
 */
#include "controller/brand_controller.h"
#include "controller/business_location_controller.h"
#include "controller/expense_category_controller.h"
#include "controller/location_price_group_controller.h"
#include "controller/payment_method_controller.h"
#include "controller/reference_kinds.h"
#include "controller/table_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/unit_controller.h"
#include "controller/waiter_controller.h"
#include "controller/warranty_controller.h"
#include "store_choice_fixture.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <set>

class ReferenceControllersTest : public StoreChoiceTest {
protected:
    // A download by a controller that lives as long as the download.
    template <typename Controller>
    static QCoro::Task<DownloadResult> load(QCoro::Task<DownloadResult> (Controller::*operation)()) {
        // As a local of the coroutine, the controller sits in its frame and is destroyed only
        // after the co_await below has finished. Returning the member's task directly would
        // destroy the controller while the download could still be suspended.
        Controller controller;
        co_return co_await (controller.*operation)();
    }
    // Callers pass the task of a temporary controller, which lives until the end of the full
    // expression; runTask finishes within it, so the task does not outlive its controller.
    template <typename T> static size_t count(QCoro::Task<std::vector<T>>&& task) {
        return runTask(std::move(task)).size();
    }
    // The other store than the parameter's: the local file, or SQL Server
    // (whose process connection is not connected in the local runs).
    void chooseOther() const {
        // Changes only the setting and moves no data. The caller has to call chooseStore()
        // afterwards, or later reads and downloads go to the wrong store.
        if (onSqlServer())
            chooseLocal();
        else
            Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    }
};
INSTANTIATE_STORE_KINDS(ReferenceControllersTest);

// What only the SQL Server store shows.
class ReferenceControllersSqlServerTest : public ReferenceControllersTest {};
// gtest instantiates parameters per fixture class, so the derived class gets SqlServer as its only
// value, and its tests are not run for the local store.
INSTANTIATE_TEST_SUITE_P(Stores, ReferenceControllersSqlServerTest, testing::Values(StoreKind::SqlServer),
                         storeKindName);

TEST_P(ReferenceControllersTest, EveryKindDownloadsIntoTheChosenStoreOnly) {
    m_fake.data()["types_of_service"][1]["location_price_group"] = {{"1", "5"}};
    struct Case {
        const char* word;
        std::function<QCoro::Task<DownloadResult>()> download;
        std::function<size_t()> stored;
        long long fetched;
    };
    // The word has to match the controller's log text exactly, because the expected lines are
    // built from it. The last number is how many records the fake serves for that kind, and it is
    // checked against the fetched count, the stored count and a read through a new controller.
    const std::vector<Case> cases = {
        {"brands", [] { return load(&BrandController::getOnlineBrands); },
         [] { return count(BrandController().getBrands()); }, 2},
        {"business locations", [] { return load(&BusinessLocationController::getOnlineBusinessLocations); },
         [] { return count(BusinessLocationController().getBusinessLocations()); }, 1},
        {"expense categories", [] { return load(&ExpenseCategoryController::getOnlineExpenseCategories); },
         [] { return count(ExpenseCategoryController().getExpenseCategories()); }, 2},
        {"location price groups",
         [] { return load(&LocationPriceGroupController::getOnlineLocationPriceGroups); },
         [] { return count(LocationPriceGroupController().getLocationPriceGroups()); }, 1},
        {"payment methods", [] { return load(&PaymentMethodController::getOnlinePaymentMethods); },
         [] { return count(PaymentMethodController().getPaymentMethods()); }, 3},
        {"tables", [] { return load(&TableController::getOnlineTables); },
         [] { return count(TableController().getTables()); }, 2},
        {"taxonomies", [] { return load(&TaxonomyController::getOnlineTaxonomies); },
         [] { return count(TaxonomyController().getTaxonomies()); }, 3},
        {"types of service", [] { return load(&TypeOfServiceController::getOnlineTypesOfService); },
         [] { return count(TypeOfServiceController().getTypesOfService()); }, 3},
        {"units", [] { return load(&UnitController::getOnlineUnits); },
         [] { return count(UnitController().getUnits()); }, 3},
        {"waiters", [] { return load(&WaiterController::getOnlineWaiters); },
         [] { return count(WaiterController().getWaiters()); }, 2},
        {"warranties", [] { return load(&WarrantyController::getOnlineWarranties); },
         [] { return count(WarrantyController().getWarranties()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A new capture for each kind keeps the lines of an earlier kind from satisfying the
        // checks of this one.
        LogCapture log;
        const DownloadResult result = download(c.download);
        EXPECT_TRUE(result.ok()) << result.error.value_or("");
        EXPECT_EQ(result.fetched, c.fetched);
        EXPECT_EQ(result.stored, c.fetched);
        EXPECT_EQ(c.stored(), static_cast<size_t>(c.fetched));
        EXPECT_TRUE(log.contains(std::string("📡 Fetching ") + c.word + " from API..."));
        EXPECT_TRUE(log.contains("✅ Successfully stored " + std::to_string(c.fetched) + " " + c.word + "."));
        EXPECT_FALSE(log.contains("❌"));
        EXPECT_TRUE(freeOfSecrets(log));
        // The choice is read at every call: the other store holds none of it.
        chooseOther();
        // The other store has to answer with an empty list, not an error, even when it is the
        // unconnected SQL Server of a local run. Reading the full count again after chooseStore()
        // shows that the switch lost nothing.
        EXPECT_EQ(c.stored(), 0u);
        chooseStore();
        EXPECT_EQ(c.stored(), static_cast<size_t>(c.fetched));
    }
    // Direct SQL goes around the controllers, so it shows that the rows really are in the server's
    // tables and not just that writes and reads agree with each other.
    if (onSqlServer()) {
        EXPECT_EQ(mssql().sql("SELECT id FROM brands").size(), 2u);
        EXPECT_EQ(mssql().sql("SELECT id FROM waiters").size(), 2u);
    }
}

// Whatever walks the kinds (downloads, load-data tabs) reaches each kind's
// controller and the table its stores write.
TEST_P(ReferenceControllersTest, WalkingTheKindsLoadsEachIntoItsOwnTable) {
    m_fake.data()["types_of_service"][1]["location_price_group"] = {{"1", "5"}};
    std::set<std::string> words;
    std::set<std::string> tables;
    for (const ReferenceKinds::Entry& kind : ReferenceKinds::all()) {
        SCOPED_TRACE(kind.word);
        words.insert(kind.word);
        tables.insert(kind.table);
        LogCapture log;
        const DownloadResult result = runTask(kind.download());
        // The message after << is evaluated only when the assertion fails, which is when an error
        // is there to dereference. ASSERT also ends the test here, so the counts below are not
        // compared after a failed download.
        ASSERT_TRUE(result.ok()) << *result.error;
        EXPECT_GT(result.fetched, 0);
        EXPECT_TRUE(
            log.contains("✅ Successfully stored " + std::to_string(result.fetched) + " " + kind.word + "."));
        EXPECT_EQ(runTask(kind.count()), result.fetched);
        // Counting the rows by direct SQL ties the entry's table name to the table its download
        // filled: a wrong name would give another count or a failing query.
        EXPECT_EQ(static_cast<long long>(storedRows("SELECT * FROM " + kind.table).size()), result.fetched);
    }
    // Sets drop duplicates, so 11 words and 11 tables mean that no two of the expected kinds share
    // a log word or a table. Adding a kind means raising both numbers.
    EXPECT_EQ(words.size(), 11u);
    EXPECT_EQ(tables.size(), 11u);
}

TEST_P(ReferenceControllersTest, ReadsApplyTheirFilters) {
    // The loop variable load is not yet in scope in the range expression, so the lambdas call the
    // fixture's load template, while the loop body uses the variable. Everything the filters below
    // read is downloaded here first.
    for (const std::function<QCoro::Task<DownloadResult>()>& load :
         std::vector<std::function<QCoro::Task<DownloadResult>()>>{
             [] { return load(&WaiterController::getOnlineWaiters); },
             [] { return load(&UnitController::getOnlineUnits); },
             [] { return load(&PaymentMethodController::getOnlinePaymentMethods); },
             [] { return load(&WarrantyController::getOnlineWarranties); },
             [] { return load(&TableController::getOnlineTables); },
             [] { return load(&BusinessLocationController::getOnlineBusinessLocations); }})
        ASSERT_TRUE(download(load).ok());
    // at(0) throws on an empty list, so a filter that finds nothing fails the test instead of
    // reading past the end. An unknown id, such as 77, gives an empty list and not an error.
    EXPECT_EQ(runTask(WaiterController().getWaiters(6)).at(0).firstName, "Sara");
    EXPECT_TRUE(runTask(WaiterController().getWaiters(77)).empty());
    std::vector<long long> units;
    for (const UnitModel& u : runTask(UnitController().getUnits(2)))
        units.push_back(u.id);
    // Sorted because the order of the rows is not part of what is tested; only the set of ids, 2
    // and 3, counts.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<long long>{2, 3})) << "the unit and the units based on it";
    // The value 1 matches all three downloaded methods, so this argument is not the unique id of a
    // row, unlike the one for waiters above. With 2 nothing matches.
    EXPECT_EQ(runTask(PaymentMethodController().getPaymentMethods(1)).size(), 3u);
    EXPECT_TRUE(runTask(PaymentMethodController().getPaymentMethods(2)).empty());
    EXPECT_EQ(runTask(WarrantyController().getWarranties(1)).at(0).name, "6 Months")
        << "kept under the server's id";
    EXPECT_EQ(runTask(TableController().getTables(2)).at(0).description, "Window");
    // Started only now, so the two list lines can come only from the reads below: the first from
    // the location found, the second from the empty answer for 9.
    LogCapture log;
    EXPECT_EQ(runTask(BusinessLocationController().getBusinessLocations(1)).at(0).name, "Main Shop");
    EXPECT_TRUE(runTask(BusinessLocationController().getBusinessLocations(9)).empty());
    EXPECT_TRUE(log.contains("🏢 Business locations: [{")) << "the decoded list, from either store";
    EXPECT_TRUE(log.contains("🏢 Business locations: []"));
}

// A second load without "Delete All": the local stores that throw stop at the
// first stored id; the SQL Server stores answer error maps and every record
// is tried. Locations replace locally; payment methods add rows on both.
TEST_P(ReferenceControllersTest, ASecondLoadFollowsTheChosenStoresFailureRule) {
    ASSERT_TRUE(download([] { return load(&BrandController::getOnlineBrands); }).ok());
    // Capturing starts after the first load, whose success line would otherwise break the local
    // check that no such line was written.
    LogCapture log;
    const DownloadResult brands = download([] { return load(&BrandController::getOnlineBrands); });
    EXPECT_EQ(brands.fetched, 2);
    EXPECT_EQ(brands.stored, 0);
    if (onSqlServer()) {
        EXPECT_TRUE(brands.ok()) << *brands.error;
        EXPECT_TRUE(log.contains("✅ Successfully stored 2 brands.")) << "counts the fetched records";
    } else {
        ASSERT_FALSE(brands.ok()) << "the first brand's id is stored already";
        EXPECT_TRUE(log.contains("❌ Error fetching online brands: " + *brands.error));
        EXPECT_FALSE(log.contains("✅ Successfully stored"));
    }
    // Either way the two rows of the first load are still there, neither doubled nor removed by
    // the refused second load.
    EXPECT_EQ(runTask(BrandController().getBrands()).size(), 2u);

    ASSERT_TRUE(download([] { return load(&BusinessLocationController::getOnlineBusinessLocations); }).ok());
    // The new name tells which copy survives. The local store replaces the row, so it counts 1
    // stored and reads back the new name; SQL Server refuses the id, counts 0 and keeps the old
    // name. Both still hold one location.
    m_fake.data()["business_locations"][0]["name"] = "Main Shop West Bay";
    const DownloadResult again =
        download([] { return load(&BusinessLocationController::getOnlineBusinessLocations); });
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.stored, onSqlServer() ? 0 : 1);
    const std::vector<BusinessLocation> locations =
        runTask(BusinessLocationController().getBusinessLocations());
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].name, onSqlServer() ? "Main Shop" : "Main Shop West Bay");

    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(download([] { return load(&PaymentMethodController::getOnlinePaymentMethods); }).ok());
    // Three methods loaded twice make six rows, since a repeated method is neither refused nor
    // replaced.
    EXPECT_EQ(runTask(PaymentMethodController().getPaymentMethods()).size(), 6u);
}

TEST_P(ReferenceControllersTest, ExpenseCategoryWithoutIdStopsTheDownload) {
    // The record without an id stands between two good ones, so the test shows both sides of the
    // stop: Utilities is stored and stays, and Rent is not reached. That gives one stored record
    // and one row on either store.
    m_fake.data()["expense_categories"] =
        Json::parse(R"([{"id": 1, "name": "Utilities"}, {"name": "No id"}, {"id": 3, "name": "Rent"}])");
    LogCapture log;
    const DownloadResult result =
        download([] { return load(&ExpenseCategoryController::getOnlineExpenseCategories); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.stored, 1);
    EXPECT_NE(result.error->find("has no id"), std::string::npos) << *result.error;
    EXPECT_TRUE(log.contains("📥 Storing expense category 1: Utilities")) << "one line per record";
    EXPECT_EQ(runTask(ExpenseCategoryController().getExpenseCategories()).size(), 1u);
}

TEST_P(ReferenceControllersTest, PerRecordLinesNameWaitersWithoutTheirDetails) {
    // Longer than any port number, so the fake's address in a logged line
    // can never hold it by chance.
    const std::string pin = "4321098765";
    m_fake.data()["waiters"][0]["service_staff_pin"] = pin;
    LogCapture log;
    // The capture stays open over the download and the read-back below, so both paths are checked
    // for leaked details. The line with id and first name is still expected, because it shows that
    // logging was on.
    ASSERT_TRUE(download([] { return load(&WaiterController::getOnlineWaiters); }).ok());
    EXPECT_TRUE(log.contains("📥 Storing waiter 5: Omar"));
    ASSERT_EQ(runTask(WaiterController().getWaiters()).size(), 2u);
    EXPECT_FALSE(log.contains(pin));
    EXPECT_FALSE(log.contains("QNB")) << "bank details stay off the console";
    ASSERT_TRUE(download([] { return load(&TableController::getOnlineTables); }).ok());
    EXPECT_TRUE(log.contains("📥 Storing table 2: Table 2"));
}

TEST_P(ReferenceControllersTest, FailedFetchStoresNothing) {
    m_fake.script("GET", "/connector/api/unit", FakeReply::json(500, {{"message", "down"}}));
    LogCapture log;
    const DownloadResult failed = download([] { return load(&UnitController::getOnlineUnits); });
    // Each layer puts its own text in front, and the HTTP status 500 stays at the end. An absent
    // error would not equal this text, so the comparison also proves that the download failed.
    EXPECT_EQ(failed.error, "Exception: Error fetching units: Exception: Failed to fetch units: 500");
    EXPECT_TRUE(log.contains("❌ Error fetching online units: " + *failed.error));
    EXPECT_TRUE(runTask(UnitController().getUnits()).empty());
}

TEST_P(ReferenceControllersTest, WritesHandOverTheStoredForms) {
    // The brand gets no description, and the read has to return the empty text for it.
    BrandModel brand;
    brand.id = 9;
    brand.name = "Plain";
    EXPECT_EQ(runTask(BrandController().addBrand(brand))["status"], "success");
    EXPECT_EQ(runTask(BrandController().getBrands()).at(0).description, "")
        << "no description: the empty text";

    ExpenseCategory category;
    category.name = "No id";
    EXPECT_EQ(errorOf(ExpenseCategoryController().addExpenseCategory(category)),
              "Expense category \"No id\" has no id")
        << "checked before any store is asked";

    // A type of service without id is handed over as id 0. The local store
    // writes it and counts row id 0 as its failure; SQL Server takes the id.
    TypeOfService service;
    service.name = "Catering";
    if (onSqlServer())
        EXPECT_EQ(runTask(TypeOfServiceController().addTypeOfService(service))["status"], "success");
    else
        EXPECT_EQ(errorOf(TypeOfServiceController().addTypeOfService(service)), "❌ Failed to insert data");
    // One row is expected on both stores, even though the local call above ended in an error,
    // because that row had already been written when its id 0 was taken for a failure.
    const std::vector<TypeOfService> stored = runTask(TypeOfServiceController().getTypesOfService(0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].description, "");
}

TEST_P(ReferenceControllersSqlServerTest, NamesAreBase64OnTheServerAndTextThroughTheController) {
    m_fake.data()["business_locations"][0]["name"] = "الفرع الرئيسي";
    m_fake.data()["taxonomies"][1]["name"] = "طعام";
    ASSERT_TRUE(download([] { return load(&BusinessLocationController::getOnlineBusinessLocations); }).ok());
    ASSERT_TRUE(download([] { return load(&TaxonomyController::getOnlineTaxonomies); }).ok());
    // Encodes the UTF-8 bytes of the text, which is the form the direct SQL reads below find in
    // the name columns.
    const auto base64 = [](const char* text) { return QByteArray(text).toBase64().toStdString(); };
    EXPECT_EQ(mssql().sql("SELECT name FROM BusinessLocations").at(0)["name"], base64("الفرع الرئيسي"));
    EXPECT_EQ(mssql().sql("SELECT name FROM taxonomies WHERE id = 2").at(0)["name"], base64("طعام"));
    EXPECT_EQ(runTask(BusinessLocationController().getBusinessLocations()).at(0).name, "الفرع الرئيسي");
    std::vector<std::string> names;
    for (const TaxonomyModel& t : runTask(TaxonomyController().getTaxonomies()))
        names.push_back(t.name);
    // Sorting compares bytes. The Arabic name starts with a UTF-8 byte above the ASCII range, so
    // it comes after both English names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Drinks", "Hot Drinks", "طعام"}));
}

TEST_P(ReferenceControllersSqlServerTest, WithoutAConnectionReadsAreEmptyAndWritesSaySo) {
    ASSERT_TRUE(download([] { return load(&BrandController::getOnlineBrands); }).ok());
    // The brands are loaded before the connection is closed, so the empty read that follows comes
    // from the missing connection and not from an empty table.
    mssql().disconnect();
    EXPECT_TRUE(runTask(BrandController().getBrands()).empty());
    EXPECT_TRUE(runTask(WarrantyController().getWarranties()).empty());
    // A write reports the lost connection in its returned map, while the reads above give no sign
    // of it beyond an empty list. Callers who need to tell the two apart cannot rely on a read.
    EXPECT_EQ(runTask(TableController().addTable(TableModel{})),
              (Json{{"status", "error"}, {"message", "❌ Not connected to the database."}}));
    // The credentials are read from the chosen store too.
    LogCapture log;
    const DownloadResult units = download([] { return load(&UnitController::getOnlineUnits); });
    EXPECT_EQ(units.error, "Exception: Failed to fetch authentication data");
    EXPECT_TRUE(
        log.contains("❌ Error fetching online units: Exception: Failed to fetch authentication data"));
    // These queries still work after disconnect(), so they do not depend on the connection that
    // the controllers use. They show that the brands were kept and that the failed download wrote
    // no units.
    EXPECT_EQ(mssql().sql("SELECT id FROM brands").size(), 2u);
    EXPECT_TRUE(mssql().sql("SELECT id FROM units").empty());
}
