#include "database/mssql/brand_mssql.h"
#include "database/mssql/business_location_mssql.h"
#include "database/mssql/cash_drawer_mssql.h"
#include "database/mssql/expense_category_mssql.h"
#include "database/mssql/location_price_group_mssql.h"
#include "database/mssql/mssql_values.h"
#include "database/mssql/payment_method_mssql.h"
#include "database/mssql/table_mssql.h"
#include "database/mssql/taxonomy_mssql.h"
#include "database/mssql/type_of_service_mssql.h"
#include "database/mssql/unit_mssql.h"
#include "database/mssql/waiter_mssql.h"
#include "database/mssql/warranty_mssql.h"
#include "model/cash_drawer_model.h"
#include "model/reference_fixtures.h"
#include "mssql_test.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

#include <functional>

namespace F = ReferenceFixtures;

namespace {
using Insert = std::function<QCoro::Task<Json>(MSSQLConnection&, const Json&)>;
using Read = std::function<QCoro::Task<std::string>(MSSQLConnection&)>;
using Reader = std::function<void(const Json&)>;

struct Store {
    const char* name;
    const char* table;
    std::function<Json()> fixture;
    Insert insert;
    Read readAll;
    Reader reader; // the record reader the controllers apply to each row
};

template <typename R> Reader reader() {
    return [](const Json& j) { R::fromJson(j); };
}

const std::vector<Store>& stores() {
    static const std::vector<Store> all{
        {"waiter", "waiters", [] { return F::waiter(); },
         [](MSSQLConnection& c, const Json& j) {
             return WaiterMSSQL(c).insertWaiter(WaiterModel::fromJson(j));
         },
         [](MSSQLConnection& c) { return WaiterMSSQL(c).getWaiters(); }, reader<WaiterModel>()},
        {"location", "BusinessLocations", [] { return F::businessLocation(); },
         [](MSSQLConnection& c, const Json& j) {
             return BusinessLocationMSSQL(c).insertBusinessLocation(BusinessLocation::fromJson(j));
         },
         [](MSSQLConnection& c) { return BusinessLocationMSSQL(c).getBusinessLocations(); },
         reader<BusinessLocation>()},
        {"payment", "PaymentMethods", [] { return F::paymentMethod(); },
         [](MSSQLConnection& c, const Json& j) {
             return PaymentMethodMSSQL(c).insertPaymentMethod(PaymentMethod::fromJson(j));
         },
         [](MSSQLConnection& c) { return PaymentMethodMSSQL(c).getPaymentMethods(); },
         reader<PaymentMethod>()},
        {"expense", "expense_categories", [] { return F::expenseCategory(); },
         [](MSSQLConnection& c, const Json& j) {
             return ExpenseCategoryMSSQL(c).insertExpenseCategory(ExpenseCategory::fromJson(j));
         },
         [](MSSQLConnection& c) { return ExpenseCategoryMSSQL(c).getExpenseCategories(); },
         reader<ExpenseCategory>()},
        {"table", "tables", [] { return F::table(); },
         [](MSSQLConnection& c, const Json& j) { return TableMSSQL(c).insertTable(TableModel::fromJson(j)); },
         [](MSSQLConnection& c) { return TableMSSQL(c).getTables(); }, reader<TableModel>()},
        {"service", "TypesOfService", [] { return F::typeOfService(); },
         [](MSSQLConnection& c, const Json& j) {
             return TypeOfServiceMSSQL(c).insertTypeOfService(TypeOfService::fromJson(j));
         },
         [](MSSQLConnection& c) { return TypeOfServiceMSSQL(c).getTypesOfService(); },
         reader<TypeOfService>()},
        {"taxonomy", "taxonomies", [] { return F::taxonomy(); },
         [](MSSQLConnection& c, const Json& j) {
             return TaxonomyMSSQL(c).insertTaxonomy(TaxonomyModel::fromJson(j));
         },
         [](MSSQLConnection& c) { return TaxonomyMSSQL(c).getTaxonomies(); }, reader<TaxonomyModel>()},
        {"unit", "units", [] { return F::unit(); },
         [](MSSQLConnection& c, const Json& j) { return UnitMSSQL(c).insertUnit(UnitModel::fromJson(j)); },
         [](MSSQLConnection& c) { return UnitMSSQL(c).getUnits(); }, reader<UnitModel>()},
        {"brand", "brands", [] { return F::brand(); },
         [](MSSQLConnection& c, const Json& j) { return BrandMSSQL(c).insertBrand(BrandModel::fromJson(j)); },
         [](MSSQLConnection& c) { return BrandMSSQL(c).getBrands(); }, reader<BrandModel>()},
        {"warranty", "warranties", [] { return F::warranty(); },
         [](MSSQLConnection& c, const Json& j) {
             return WarrantyMSSQL(c).insertWarranty(WarrantyModel::fromJson(j));
         },
         [](MSSQLConnection& c) { return WarrantyMSSQL(c).getWarranties(); }, reader<WarrantyModel>()},
        {"price", "LocationPriceGroup", [] { return F::locationPriceGroup(); },
         [](MSSQLConnection& c, const Json& j) {
             return LocationPriceGroupMSSQL(c).insertLocationPriceGroup(LocationPriceGroup::fromJson(j));
         },
         [](MSSQLConnection& c) { return LocationPriceGroupMSSQL(c).getLocationPriceGroups(); },
         reader<LocationPriceGroup>()},
    };
    return all;
}

const Store& store(const std::string& name) {
    for (const auto& s : stores())
        if (name == s.name)
            return s;
    throw std::out_of_range(name);
}

Json success(const char* message) {
    return Json{{"status", "success"}, {"message", message}};
}
const Json kNoConnection = Json{{"status", "error"}, {"message", "❌ Not connected to the database."}};
const std::string kStamp = "2024-05-01T09:30:00.250";
const std::string kServerTime = "2024-05-01 09:30:00.250"; // GETDATE() as the database gives it back

} // namespace

class ReferenceMSSQLTest : public MSSQLTest {
protected:
    void SetUp() override {
        MSSQLTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    Json insert(const std::string& kind, const Json& record) {
        return runTask(store(kind).insert(connection(), record));
    }
    Json readAll(const std::string& kind) {
        return StoreInputs::rowsOf(runTask(store(kind).readAll(connection())));
    }

    FakeClock m_clock{*DateTime::parse(kStamp)};
};

// ---- One record of each kind goes in and comes back as its reader expects ----

struct RoundTripCase {
    const char* store;
    Json result;
    Json stored; // columns of the row read back
    std::vector<std::string> lines;
};

class ReferenceMSSQLRoundTrip : public ReferenceMSSQLTest,
                                public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ReferenceMSSQLRoundTrip, StoresTheColumnsAndReadsBack) {
    const RoundTripCase& c = GetParam();
    const Store& s = store(c.store);
    LogCapture log;
    EXPECT_EQ(insert(c.store, s.fixture()), c.result);
    EXPECT_EQ(log.lines(), c.lines);

    const Json rows = readAll(c.store);
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
        EXPECT_EQ(rows[0][it.key()], it.value()) << it.key();
    EXPECT_NO_THROW(s.reader(rows[0])) << rows[0].dump();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReferenceMSSQLRoundTrip,
    ::testing::Values(
        RoundTripCase{"waiter",
                      success("Waiter inserted successfully"),
                      {{"id", 7},
                       {"allow_login", 1},
                       {"is_cmmsn_agnt", 0},
                       {"is_enable_service_staff_pin", 1},
                       {"max_sales_discount_percent", 10.0},
                       {"available_at", nullptr},
                       {"deleted_at", nullptr},
                       {"paused_at", "2024-05-01 12:00:00.000"},
                       {"dob", "1990-02-03 00:00:00.000"},
                       {"service_staff_pin", nullptr}},
                      {"📌 Inserting Waiter...", "✅ Waiter Inserted Successfully"}},
        RoundTripCase{
            "location",
            success("Data inserted successfully"),
            {{"id", 1}, {"name", "Main Shop"}, {"print_receipt_on_invoice", 1}, {"created_at", nullptr}},
            {"📌 Inserting Business Location...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"payment",
                      success("Data inserted successfully"),
                      {{"id", 1}, {"business_location_id", 1}, {"label", "Card"}},
                      {"📌 Inserting Payment Method...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"expense",
                      success("Data inserted successfully"),
                      {{"id", 4}, {"name", "Rent"}, {"code", "R1"}},
                      {"📌 Inserting Expense Category...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"table",
                      success("Data inserted successfully"),
                      {{"id", 9}, {"description", ""}, {"created_at", nullptr}},
                      {"📌 Inserting Table...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"service",
                      success("Data inserted successfully"),
                      {{"name", "Dine in"},
                       {"packing_charge", 2.5},
                       {"enable_custom_fields", 0},
                       {"created_at", kServerTime},
                       {"updated_at", kServerTime}},
                      {"📌 Inserting Type of Service...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"taxonomy",
                      success("Taxonomy inserted successfully"),
                      {{"id", 10}, {"name", "Drinks"}, {"short_code", nullptr}, {"created_at", kServerTime}},
                      {"📌 Inserting Taxonomy...", "✅ Taxonomy Inserted Successfully"}},
        RoundTripCase{"unit",
                      success("Unit inserted successfully"),
                      {{"base_unit_id", nullptr}, {"updated_at", kServerTime}},
                      {"📌 Inserting Unit...", "✅ Unit Inserted Successfully"}},
        RoundTripCase{"brand",
                      success("Brand inserted successfully"),
                      {{"id", 5}, {"description", nullptr}, {"created_at", kServerTime}},
                      {"📌 Inserting Brand...", "✅ Brand Inserted Successfully"}},
        RoundTripCase{
            "warranty",
            success("Warranty inserted successfully"),
            {{"id", 2}, {"description", ""}, {"duration_display", "1 Years"}, {"created_at", kServerTime}},
            {"📌 Inserting Warranty...", "✅ Warranty Inserted Successfully"}},
        RoundTripCase{"price",
                      success("Data inserted successfully"),
                      {{"service_id", 1}, {"location_id", 1}, {"price", 25.0}},
                      {"📌 Inserting Location Price Group...", "✅ Data Inserted Successfully"}}),
    [](const auto& info) { return std::string(info.param.store); });

// ---- The same record twice: a stored id is refused, never replaced ----

struct MSSQLDuplicateCase {
    const char* store;
    const char* prefix; // nullptr: a second row is added
};

class ReferenceMSSQLDuplicate : public ReferenceMSSQLTest,
                                public ::testing::WithParamInterface<MSSQLDuplicateCase> {};

TEST_P(ReferenceMSSQLDuplicate, SecondInsertIsRefusedOrAdded) {
    const MSSQLDuplicateCase& c = GetParam();
    Json record = store(c.store).fixture();
    insert(c.store, record);
    if (record.contains("name"))
        record["name"] = "Renamed";
    const Json answer = insert(c.store, record);
    const Json rows = readAll(c.store);
    if (!c.prefix) {
        EXPECT_EQ(answer["status"], "success");
        EXPECT_EQ(rows.size(), 2u);
        return;
    }
    EXPECT_EQ(answer["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(answer["message"], c.prefix)) << answer.dump();
    EXPECT_NE(answer["message"].get<std::string>().find("PRIMARY KEY"), std::string::npos) << answer.dump();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0]["name"], "Renamed") << "the stored row stays as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReferenceMSSQLDuplicate,
    ::testing::Values(MSSQLDuplicateCase{"waiter", "❌ Error while inserting waiter: "},
                      MSSQLDuplicateCase{"location", "❌ Error while inserting data: "},
                      MSSQLDuplicateCase{"expense", "❌ Error while inserting data: "},
                      MSSQLDuplicateCase{"table", "❌ Error while inserting data: "},
                      MSSQLDuplicateCase{"service", "❌ Error while inserting data: "},
                      MSSQLDuplicateCase{"taxonomy", "❌ Error while inserting taxonomy: "},
                      MSSQLDuplicateCase{"unit", "❌ Error while inserting unit: "},
                      MSSQLDuplicateCase{"brand", "❌ Error while inserting brand: "},
                      MSSQLDuplicateCase{"warranty", "❌ Error while inserting warranty: "},
                      MSSQLDuplicateCase{"payment", nullptr}, MSSQLDuplicateCase{"price", nullptr}),
    [](const auto& info) { return std::string(info.param.store); });

// ---- Names kept as base64 ----

TEST_F(ReferenceMSSQLTest, ArabicNamesAreStoredAsBase64AndReadBackAsText) {
    const std::string arabic = "صالة الطعام";
    for (const char* kind : {"location", "service", "taxonomy"}) {
        Json record = store(kind).fixture();
        record["name"] = arabic;
        ASSERT_EQ(insert(kind, record)["status"], "success") << kind;
        const Rows raw = sql(std::string("SELECT name FROM ") + store(kind).table);
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0]["name"], MSSQLValues::toBase64(arabic)) << kind;
        EXPECT_EQ(readAll(kind)[0]["name"], arabic) << kind;
    }
}

TEST_F(ReferenceMSSQLTest, ANameThatIsNotBase64ComesBackAsStoredWithAConsoleLine) {
    sql("INSERT INTO TypesOfService (id, name) VALUES (1, N'not base64!'), (2, ?)",
        SqlArgs{MSSQLValues::toBase64("Takeaway")});
    sql("INSERT INTO taxonomies (id, name) VALUES (10, N'@@@')");
    LogCapture log;
    const Json services = readAll("service");
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0]["name"], "not base64!");
    EXPECT_EQ(services[1]["name"], "Takeaway") << "the other rows go on";
    EXPECT_TRUE(log.contains("⚠️ Failed to decode name: ")) << log.all();

    const Json taxonomies = readAll("taxonomy");
    ASSERT_EQ(taxonomies.size(), 1u);
    EXPECT_EQ(taxonomies[0]["name"], "@@@");
    EXPECT_TRUE(log.contains("⚠️ Failed to decode name for item 10: ")) << log.all();
}

TEST_F(ReferenceMSSQLTest, ApostrophesAreStoredAndReadBackUnchanged) {
    Json brand = F::brand(5);
    brand["name"] = "Bob's O'Brien";
    brand["description"] = "'); DELETE FROM brands; --";
    EXPECT_EQ(insert("brand", brand)["status"], "success");
    const Json rows = readAll("brand");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Bob's O'Brien");
    EXPECT_EQ(rows[0]["description"], "'); DELETE FROM brands; --");
}

// ---- Reads with an argument ----

TEST_F(ReferenceMSSQLTest, UnitsByIdIncludeTheUnitsDerivedFromIt) {
    insert("unit", F::unit(1));
    insert("unit", F::unit(2, 1));
    insert("unit", F::unit(3, 1));
    insert("unit", F::unit(4, 2));
    std::vector<long long> ids;
    for (const auto& row : StoreInputs::rowsOf(runTask(UnitMSSQL(connection()).getUnits(1))))
        ids.push_back(row["id"].get<long long>());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(readAll("unit").size(), 4u);
    EXPECT_EQ(runTask(UnitMSSQL(connection()).getUnits(9)), "") << "no unit: the empty text";
}

TEST_F(ReferenceMSSQLTest, PaymentMethodsByLocationAndReadsById) {
    insert("payment", F::paymentMethod(1));
    insert("payment", F::paymentMethod(2));
    insert("payment", F::paymentMethod(1));
    EXPECT_EQ(StoreInputs::rowsOf(runTask(PaymentMethodMSSQL(connection()).getPaymentMethods(1))).size(), 2u);
    EXPECT_EQ(StoreInputs::rowsOf(runTask(PaymentMethodMSSQL(connection()).getPaymentMethods())).size(), 3u);

    insert("table", F::table(9));
    insert("table", F::table(10));
    const Json one = StoreInputs::rowsOf(runTask(TableMSSQL(connection()).getTables(10)));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["id"], 10);
    for (const auto& call : recorder().statements())
        EXPECT_EQ(call.sql.find("10"), std::string::npos) << "the id is bound: " << call.sql;
}

TEST_F(ReferenceMSSQLTest, WaiterRowsNeverReachTheConsole) {
    LogCapture log;
    insert("waiter", F::waiter(7));
    EXPECT_EQ(readAll("waiter").size(), 1u);
    for (const char* secret : {"4321", "QA58DOHB", "28763400001", "omar@example.com"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

// ---- Warranties keep the server's id ----

TEST_F(ReferenceMSSQLTest, AWarrantyKeepsTheServerIdWhenIdentityInsertIsAllowed) {
    insert("warranty", F::warranty(40));
    Json second = F::warranty(3);
    second["name"] = "Three months";
    EXPECT_EQ(insert("warranty", second), success("Warranty inserted successfully"));
    const Json rows = StoreInputs::rowsOf(runTask(WarrantyMSSQL(connection()).getWarranties(3)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Three months");
    // IDENTITY_INSERT is back off: another identity table takes generated ids again.
    EXPECT_EQ(insert("payment", F::paymentMethod(1))["status"], "success");
}

TEST_F(ReferenceMSSQLTest, AWarrantyFallsBackToAGeneratedIdWhereIdentityInsertIsRefused) {
    standIn()->setIdentityInsertAllowed(false);
    LogCapture log;
    EXPECT_EQ(insert("warranty", F::warranty(40)), success("Warranty inserted successfully"));
    const Json rows = readAll("warranty");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], 1) << "the database's id";
    EXPECT_EQ(rows[0]["name"], "One year");
    bool warned = false;
    for (const auto& line : log.lines())
        warned = warned || StoreInputs::startsWith(line, "⚠️ Warranty stored under a new id");
    EXPECT_TRUE(warned) << log.all();
}

// ---- Not connected ----

TEST_F(ReferenceMSSQLTest, NotConnectedReadsGiveTheEmptyTextAndInsertsTheErrorMap) {
    MSSQLConnection fresh(nullptr);
    LogCapture log;
    for (const auto& s : stores()) {
        EXPECT_EQ(runTask(s.readAll(fresh)), "") << s.name;
        EXPECT_EQ(runTask(s.insert(fresh, s.fixture())), kNoConnection) << s.name;
    }
    EXPECT_EQ(runTask(CashDrawerMSSQL(fresh).getCashDrawers()), "");
    EXPECT_EQ(
        runTask(CashDrawerMSSQL(fresh).insertCashDrawer("2024-05-01", "09:30:00", std::nullopt, "omar")),
        kNoConnection);
    EXPECT_TRUE(log.contains("❌ Not connected to the database."));
    EXPECT_TRUE(recorder().statements().empty());
}

// ---- Cash drawer ----

TEST_F(ReferenceMSSQLTest, ACashDrawerOpeningWithoutReasonGetsTheServerTime) {
    LogCapture log;
    EXPECT_EQ(
        runTask(
            CashDrawerMSSQL(connection()).insertCashDrawer("2024-05-01", "09:30:00", std::nullopt, "omar")),
        success("Record inserted successfully"));
    EXPECT_EQ(
        runTask(CashDrawerMSSQL(connection()).insertCashDrawer("2024-05-02", "10:00:00", "Change", "ali")),
        success("Record inserted successfully"));
    EXPECT_EQ(log.lines().front(), "📌 Inserting cash drawer history...");
    const Json rows = StoreInputs::rowsOf(runTask(CashDrawerMSSQL(connection()).getCashDrawers()));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["reason"], "");
    EXPECT_EQ(rows[0]["username"], "omar");
    EXPECT_EQ(rows[0]["created_at"], kServerTime);
    EXPECT_EQ(rows[1]["reason"], "Change");
    const CashDrawerModel drawer = CashDrawerModel::fromJson(rows[1]);
    EXPECT_EQ(drawer.openingDateString(), "2024-05-02");
    EXPECT_EQ(drawer.openingTimeString(), "10:00:00");
}
