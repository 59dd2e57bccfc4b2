#include "controller/brand_controller.h"
#include "controller/business_location_controller.h"
#include "controller/expense_category_controller.h"
#include "controller/location_price_group_controller.h"
#include "controller/payment_method_controller.h"
#include "controller/table_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/unit_controller.h"
#include "controller/waiter_controller.h"
#include "controller/warranty_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <algorithm>
#include <functional>

class ReferenceControllersTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    template <typename T> static size_t count(QCoro::Task<std::vector<T>>&& task) {
        return runTask(std::move(task)).size();
    }
};

TEST_F(ReferenceControllersTest, EveryKindDownloadsIntoTheLocalStore) {
    m_fake.data()["types_of_service"][1]["location_price_group"] = {{"1", "5"}};
    struct Case {
        const char* word;
        std::function<DownloadResult()> download;
        std::function<size_t()> stored;
        long long fetched;
    };
    const std::vector<Case> cases = {
        {"brands", [] { return runTask(BrandController().getOnlineBrands()); },
         [] { return count(BrandController().getBrands()); }, 2},
        {"business locations",
         [] { return runTask(BusinessLocationController().getOnlineBusinessLocations()); },
         [] { return count(BusinessLocationController().getBusinessLocations()); }, 1},
        {"expense categories",
         [] { return runTask(ExpenseCategoryController().getOnlineExpenseCategories()); },
         [] { return count(ExpenseCategoryController().getExpenseCategories()); }, 2},
        {"location price groups",
         [] { return runTask(LocationPriceGroupController().getOnlineLocationPriceGroups()); },
         [] { return count(LocationPriceGroupController().getLocationPriceGroups()); }, 1},
        {"payment methods", [] { return runTask(PaymentMethodController().getOnlinePaymentMethods()); },
         [] { return count(PaymentMethodController().getPaymentMethods()); }, 3},
        {"tables", [] { return runTask(TableController().getOnlineTables()); },
         [] { return count(TableController().getTables()); }, 2},
        {"taxonomies", [] { return runTask(TaxonomyController().getOnlineTaxonomies()); },
         [] { return count(TaxonomyController().getTaxonomies()); }, 3},
        {"types of service", [] { return runTask(TypeOfServiceController().getOnlineTypesOfService()); },
         [] { return count(TypeOfServiceController().getTypesOfService()); }, 3},
        {"units", [] { return runTask(UnitController().getOnlineUnits()); },
         [] { return count(UnitController().getUnits()); }, 3},
        {"waiters", [] { return runTask(WaiterController().getOnlineWaiters()); },
         [] { return count(WaiterController().getWaiters()); }, 2},
        {"warranties", [] { return runTask(WarrantyController().getOnlineWarranties()); },
         [] { return count(WarrantyController().getWarranties()); }, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const DownloadResult result = c.download();
        EXPECT_TRUE(result.ok()) << c.word << ": " << result.error.value_or("");
        EXPECT_EQ(result.fetched, c.fetched) << c.word;
        EXPECT_EQ(result.stored, c.fetched) << c.word;
        EXPECT_EQ(c.stored(), static_cast<size_t>(c.fetched)) << c.word;
        EXPECT_TRUE(log.contains(std::string("📡 Fetching ") + c.word + " from API...")) << c.word;
        EXPECT_TRUE(log.contains("✅ Successfully stored " + std::to_string(c.fetched) + " " + c.word + "."))
            << c.word;
        EXPECT_TRUE(freeOfSecrets(log));
    }
}

TEST_F(ReferenceControllersTest, ReadsApplyTheirFilters) {
    runTask(WaiterController().getOnlineWaiters());
    runTask(UnitController().getOnlineUnits());
    runTask(PaymentMethodController().getOnlinePaymentMethods());
    runTask(WarrantyController().getOnlineWarranties());
    EXPECT_EQ(runTask(WaiterController().getWaiters(6)).at(0).firstName, "Sara");
    EXPECT_TRUE(runTask(WaiterController().getWaiters(77)).empty());
    std::vector<long long> units;
    for (const UnitModel& u : runTask(UnitController().getUnits(2)))
        units.push_back(u.id);
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<long long>{2, 3})) << "the unit and the units based on it";
    EXPECT_EQ(runTask(PaymentMethodController().getPaymentMethods(1)).size(), 3u);
    EXPECT_TRUE(runTask(PaymentMethodController().getPaymentMethods(2)).empty());
    EXPECT_EQ(runTask(WarrantyController().getWarranties(1)).at(0).name, "6 Months")
        << "kept under the server's id";
}

TEST_F(ReferenceControllersTest, ThrowingStoresStopTheDownloadReportingOnesGoOn) {
    ASSERT_TRUE(runTask(BrandController().getOnlineBrands()).ok());
    LogCapture log;
    const DownloadResult again = runTask(BrandController().getOnlineBrands());
    ASSERT_FALSE(again.ok()) << "the first brand's id is stored already";
    EXPECT_EQ(again.fetched, 2);
    EXPECT_EQ(again.stored, 0);
    EXPECT_TRUE(log.contains("❌ Error fetching online brands: " + *again.error));
    EXPECT_FALSE(log.contains("✅ Successfully stored"));
    EXPECT_EQ(runTask(BrandController().getBrands()).size(), 2u);

    ASSERT_TRUE(runTask(BusinessLocationController().getOnlineBusinessLocations()).ok());
    m_fake.data()["business_locations"][0]["name"] = "Main Shop West Bay";
    const DownloadResult replaced = runTask(BusinessLocationController().getOnlineBusinessLocations());
    EXPECT_TRUE(replaced.ok());
    EXPECT_EQ(replaced.stored, 1) << "the business-location insert replaces the stored row";
    const std::vector<BusinessLocation> locations =
        runTask(BusinessLocationController().getBusinessLocations());
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations[0].name, "Main Shop West Bay");
}

TEST_F(ReferenceControllersTest, ExpenseCategoryWithoutIdStopsTheDownload) {
    m_fake.data()["expense_categories"] =
        Json::parse(R"([{"id": 1, "name": "Utilities"}, {"name": "No id"}, {"id": 3, "name": "Rent"}])");
    LogCapture log;
    const DownloadResult result = runTask(ExpenseCategoryController().getOnlineExpenseCategories());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.stored, 1);
    EXPECT_NE(result.error->find("has no id"), std::string::npos) << *result.error;
    EXPECT_TRUE(log.contains("📥 Storing expense category 1: Utilities")) << "one line per record";
    EXPECT_EQ(runTask(ExpenseCategoryController().getExpenseCategories()).size(), 1u);
}

TEST_F(ReferenceControllersTest, PerRecordLinesNameWaitersWithoutTheirDetails) {
    m_fake.data()["waiters"][0]["service_staff_pin"] = "4321";
    LogCapture log;
    ASSERT_TRUE(runTask(WaiterController().getOnlineWaiters()).ok());
    EXPECT_TRUE(log.contains("📥 Storing waiter 5: Omar"));
    EXPECT_FALSE(log.contains("4321"));
    EXPECT_FALSE(log.contains("QNB")) << "bank details stay off the console";
    ASSERT_TRUE(runTask(TableController().getOnlineTables()).ok());
    EXPECT_TRUE(log.contains("📥 Storing table 2: Table 2"));
}

TEST_F(ReferenceControllersTest, FailedFetchStoresNothingAndSqlServerChoiceReadsNothing) {
    m_fake.script("GET", "/connector/api/unit", FakeReply::json(500, {{"message", "down"}}));
    const DownloadResult failed = runTask(UnitController().getOnlineUnits());
    EXPECT_EQ(failed.error, "Exception: Error fetching units: Exception: Failed to fetch units: 500");
    EXPECT_TRUE(runTask(UnitController().getUnits()).empty());

    ASSERT_TRUE(runTask(TableController().getOnlineTables()).ok());
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    EXPECT_TRUE(runTask(TableController().getTables()).empty());
    EXPECT_NE(errorOf(TableController().addTable(TableModel{})).find("TableMSSQL"), std::string::npos);
    Settings::instance().remove(SettingsKeys::selectedServer);
    EXPECT_EQ(runTask(TableController().getTables()).size(), 2u);
}

TEST_F(ReferenceControllersTest, WritesHandOverTheStoredForms) {
    TypeOfService service;
    service.name = "Catering";
    // Handed over as id 0: the row is written, and its row id of 0 is the
    // store's failure (a download stops there).
    EXPECT_EQ(errorOf(TypeOfServiceController().addTypeOfService(service)), "❌ Failed to insert data");
    const std::vector<TypeOfService> stored = runTask(TypeOfServiceController().getTypesOfService(0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].description, "");

    BrandModel brand;
    brand.id = 9;
    brand.name = "Plain";
    EXPECT_EQ(runTask(BrandController().addBrand(brand))["status"], "success");
    EXPECT_EQ(runTask(BrandController().getBrands()).at(0).description, "")
        << "no description: the empty text";

    ExpenseCategory category;
    category.name = "No id";
    EXPECT_EQ(errorOf(ExpenseCategoryController().addExpenseCategory(category)),
              "Expense category \"No id\" has no id");
}
