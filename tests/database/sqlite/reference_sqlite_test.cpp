#include "database/database_helper.h"
#include "database/sql_error.h"
#include "database/sqlite/brand_sqlite.h"
#include "database/sqlite/business_location_sqlite.h"
#include "database/sqlite/expense_categories_sqlite.h"
#include "database/sqlite/location_price_group_sqlite.h"
#include "database/sqlite/payment_methods_sqlite.h"
#include "database/sqlite/table_sqlite.h"
#include "database/sqlite/taxonomy_sqlite.h"
#include "database/sqlite/type_of_service_sqlite.h"
#include "database/sqlite/unit_sqlite.h"
#include "database/sqlite/waiter_sqlite.h"
#include "database/sqlite/warranty_sqlite.h"
#include "model/reference_fixtures.h"
#include "pos_test.h"
#include "store_inputs.h"

#include <QFile>

#include <functional>

namespace F = ReferenceFixtures;

namespace {
// Inserts as the controllers do: the record read from the server's element.
// Row-id stores answer the id as a number, the others their status map.
QCoro::Task<Json> rowIdAsJson(QCoro::Task<long long> task) {
    co_return Json(co_await std::move(task));
}

using Insert = std::function<QCoro::Task<Json>(const Json&)>;
using Read = std::function<QCoro::Task<Rows>()>;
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
         [](const Json& j) { return rowIdAsJson(WaiterSqlite().insertWaiter(WaiterModel::fromJson(j))); },
         [] { return WaiterSqlite().getWaiters(); }, reader<WaiterModel>()},
        {"location", "BusinessLocations", [] { return F::businessLocation(); },
         [](const Json& j) {
             return BusinessLocationSqlite().insertBusinessLocation(BusinessLocation::fromJson(j));
         },
         [] { return BusinessLocationSqlite().getBusinessLocations(); }, reader<BusinessLocation>()},
        {"payment", "PaymentMethods", [] { return F::paymentMethod(); },
         [](const Json& j) { return PaymentMethodSqlite().insertPaymentMethod(PaymentMethod::fromJson(j)); },
         [] { return PaymentMethodSqlite().getPaymentMethods(); }, reader<PaymentMethod>()},
        {"expense", "expense_categories", [] { return F::expenseCategory(); },
         [](const Json& j) {
             return ExpenseCategorySqlite().insertExpenseCategory(ExpenseCategory::fromJson(j));
         },
         [] { return ExpenseCategorySqlite().getExpenseCategories(); }, reader<ExpenseCategory>()},
        {"table", "tables", [] { return F::table(); },
         [](const Json& j) { return rowIdAsJson(TableSqlite().insertTable(TableModel::fromJson(j))); },
         [] { return TableSqlite().getTables(); }, reader<TableModel>()},
        {"service", "TypesOfService", [] { return F::typeOfService(); },
         [](const Json& j) {
             return rowIdAsJson(TypeOfServiceSqlite().insertTypeOfService(TypeOfService::fromJson(j)));
         },
         [] { return TypeOfServiceSqlite().getTypesOfService(); }, reader<TypeOfService>()},
        {"taxonomy", "taxonomies", [] { return F::taxonomy(); },
         [](const Json& j) { return TaxonomySqlite().insertTaxonomy(TaxonomyModel::fromJson(j)); },
         [] { return TaxonomySqlite().getTaxonomies(); }, reader<TaxonomyModel>()},
        {"unit", "units", [] { return F::unit(); },
         [](const Json& j) { return rowIdAsJson(UnitSqlite().insertUnit(UnitModel::fromJson(j))); },
         [] { return UnitSqlite().getUnits(); }, reader<UnitModel>()},
        {"brand", "brands", [] { return F::brand(); },
         [](const Json& j) { return rowIdAsJson(BrandSqlite().insertBrand(BrandModel::fromJson(j))); },
         [] { return BrandSqlite().getBrands(); }, reader<BrandModel>()},
        {"warranty", "warranties", [] { return F::warranty(); },
         [](const Json& j) {
             return rowIdAsJson(WarrantySqlite().insertWarranty(WarrantyModel::fromJson(j)));
         },
         [] { return WarrantySqlite().getWarranties(); }, reader<WarrantyModel>()},
        {"price", "LocationPriceGroup", [] { return F::locationPriceGroup(); },
         [](const Json& j) {
             return rowIdAsJson(
                 LocationPriceGroupSqlite().insertLocationPriceGroup(LocationPriceGroup::fromJson(j)));
         },
         [] { return LocationPriceGroupSqlite().getLocationPriceGroups(); }, reader<LocationPriceGroup>()},
    };
    return all;
}

const Store& store(const std::string& name) {
    for (const auto& s : stores())
        if (name == s.name)
            return s;
    throw std::out_of_range(name);
}

const Json kSuccess = Json{{"status", "success"}, {"message", "Data inserted successfully"}};
const std::string kStamp = "2024-05-01T09:30:00.250";

} // namespace

class ReferenceSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }

    Database* db() { return runTask(DatabaseHelper::instance().database()); }
    Rows rowsOf(const std::string& table) {
        return runTask([](Database* db, std::string t) -> QCoro::Task<Rows> {
            co_return co_await db->rawQuery("SELECT * FROM " + t);
        }(db(), table));
    }
    void run(const std::string& sql) {
        runTask([](Database* db, std::string s) -> QCoro::Task<void> { co_await db->execute(s); }(db(), sql));
    }

    FakeClock m_clock{*DateTime::parse(kStamp)};
};

// ---- One record of each kind goes in and comes back as its reader expects ----

struct RoundTripCase {
    const char* store;
    Json result; // the insert's answer
    Json stored; // columns of the stored row that must hold these values
    std::vector<std::string> lines;
};

class ReferenceRoundTrip : public ReferenceSqliteTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ReferenceRoundTrip, StoresTheColumnsAndReadsBack) {
    const RoundTripCase& c = GetParam();
    const Store& s = store(c.store);
    db();
    LogCapture log;
    EXPECT_EQ(runTask(s.insert(s.fixture())), c.result);
    EXPECT_EQ(log.lines(), c.lines);

    const Rows rows = runTask(s.readAll());
    ASSERT_EQ(rows.size(), 1u);
    for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
        EXPECT_EQ(rows[0][it.key()], it.value()) << it.key();
    EXPECT_NO_THROW(s.reader(rows[0])) << rows[0].dump();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReferenceRoundTrip,
    ::testing::Values(
        RoundTripCase{
            "waiter",
            7,
            {{"id", 7},
             {"allow_login", 1},
             {"is_cmmsn_agnt", 0},
             {"max_sales_discount_percent", 10.0},
             {"available_at", nullptr},
             {"paused_at", "2024-05-01T12:00:00.000"},
             {"dob", "1990-02-03T00:00:00.000"},
             {"created_at", "2023-01-10T08:00:00.000Z"},
             {"service_staff_pin", nullptr},
             {"bank_details",
              R"({"account_holder_name":"Omar","account_number":"QA58DOHB00001234567890ABCDEFG"})"}},
            {"✅ Waiter Inserted Successfully with ID: 7"}},
        RoundTripCase{"location",
                      kSuccess,
                      {{"id", 1},
                       {"location_id", "BL0001"},
                       {"print_receipt_on_invoice", 1},
                       {"selling_price_group_id", nullptr},
                       {"accounting_default_map", R"({"sell":{"payment_account":"1"}})"},
                       {"created_at", nullptr},
                       {"updated_at", nullptr}},
                      {"✅ Data Inserted Successfully"}},
        RoundTripCase{"payment",
                      kSuccess,
                      {{"id", 1}, {"business_location_id", 1}, {"label", "Card"}, {"account_id", "12"}},
                      {}},
        RoundTripCase{"expense",
                      kSuccess,
                      {{"id", 4}, {"name", "Rent"}, {"code", "R1"}},
                      {"✅ Data Inserted Successfully with ID: 4"}},
        RoundTripCase{"table",
                      9,
                      {{"id", 9}, {"description", ""}, {"created_at", nullptr}, {"deleted_at", nullptr}},
                      {"✅ Data Inserted Successfully with ID: 9"}},
        RoundTripCase{"service",
                      1,
                      {{"packing_charge", 2.5},
                       {"description", nullptr},
                       {"enable_custom_fields", 0},
                       {"created_at", kStamp},
                       {"updated_at", kStamp}},
                      {"📌 Inserting Type of Service...", "✅ Data Inserted Successfully"}},
        RoundTripCase{"taxonomy",
                      Json{{"status", "success"}, {"message", "Taxonomy inserted successfully"}},
                      {{"id", 10}, {"short_code", nullptr}, {"created_at", kStamp}, {"deleted_at", nullptr}},
                      {"📌 Inserting Taxonomy...", "✅ Taxonomy Inserted Successfully"}},
        RoundTripCase{"unit",
                      1,
                      {{"base_unit_id", nullptr}, {"base_unit_multiplier", nullptr}, {"updated_at", kStamp}},
                      {"📌 Inserting Unit...", "✅ Unit Inserted Successfully"}},
        RoundTripCase{"brand",
                      5,
                      {{"description", nullptr}, {"created_at", kStamp}},
                      {"📌 Inserting Brand...", "✅ Brand Inserted Successfully"}},
        RoundTripCase{
            "warranty",
            2,
            {{"id", 2}, {"description", ""}, {"duration_display", "1 Years"}, {"created_at", kStamp}},
            {"📌 Inserting Warranty...", "✅ Warranty Inserted Successfully"}},
        RoundTripCase{"price",
                      1,
                      {{"service_id", 1}, {"location_id", 1}, {"price", 25}},
                      {"📌 Inserting Location Price Group...", "✅ Data Inserted Successfully"}}),
    [](const auto& info) { return std::string(info.param.store); });

// ---- The same record twice ----

enum class Second { Throws, ErrorMap, Replaces, AddsRow };

struct DuplicateCase {
    const char* store;
    Second second;
    const char* prefix; // of the thrown error's console line, or of the error map's message
    size_t rowsAfter;
};

class ReferenceDuplicate : public ReferenceSqliteTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(ReferenceDuplicate, SecondInsertAnswersByKind) {
    const DuplicateCase& c = GetParam();
    const Store& s = store(c.store);
    Json record = s.fixture();
    runTask(s.insert(record));
    if (record.contains("name"))
        record["name"] = "Renamed";
    LogCapture log;
    switch (c.second) {
    case Second::Throws:
        try {
            runTask(s.insert(record));
            ADD_FAILURE() << "a stored id must be refused";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.isKeyViolation());
            EXPECT_EQ(log.lines().back(), c.prefix + std::string(e.what()));
        }
        break;
    case Second::ErrorMap: {
        const Json answer = runTask(s.insert(record));
        EXPECT_EQ(answer["status"], "error");
        EXPECT_TRUE(StoreInputs::startsWith(answer["message"], c.prefix)) << answer.dump();
        EXPECT_NE(answer["message"].get<std::string>().find("UNIQUE constraint failed"), std::string::npos);
        EXPECT_FALSE(log.contains(c.prefix)) << "the error map is not written to the console";
        break;
    }
    case Second::Replaces:
    case Second::AddsRow:
        EXPECT_NO_THROW(runTask(s.insert(record)));
        break;
    }
    const Rows rows = rowsOf(s.table);
    ASSERT_EQ(rows.size(), c.rowsAfter);
    if (c.second == Second::Replaces) {
        EXPECT_EQ(rows[0]["name"], "Renamed");
    } else if (c.second == Second::AddsRow) {
        if (rows[0].contains("id")) {
            EXPECT_NE(rows[0]["id"], rows[1]["id"]);
        }
    } else {
        EXPECT_NE(rows[0]["name"], "Renamed");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReferenceDuplicate,
    ::testing::Values(DuplicateCase{"waiter", Second::Throws, "❌ Error while inserting waiter: ", 1},
                      DuplicateCase{"table", Second::Throws, "❌ Error while inserting data: ", 1},
                      DuplicateCase{"service", Second::Throws, "❌ Error while inserting data: ", 1},
                      DuplicateCase{"unit", Second::Throws, "❌ Error while inserting unit: ", 1},
                      DuplicateCase{"brand", Second::Throws, "❌ Error while inserting brand: ", 1},
                      DuplicateCase{"taxonomy", Second::ErrorMap, "❌ Error while inserting taxonomy: ", 1},
                      DuplicateCase{"expense", Second::ErrorMap, "❌ Error while inserting data: ", 1},
                      DuplicateCase{"location", Second::Replaces, "", 1},
                      DuplicateCase{"warranty", Second::Replaces, "", 1},
                      DuplicateCase{"payment", Second::AddsRow, "", 2},
                      DuplicateCase{"price", Second::AddsRow, "", 2}),
    [](const auto& info) { return std::string(info.param.store); });

TEST_F(ReferenceSqliteTest, AWarrantyIsFoundByTheServerIdProductsReferTo) {
    // Another warranty already stored must not shift the ids.
    runTask(store("warranty").insert(F::warranty(40)));
    Json second = F::warranty(3);
    second["name"] = "Three months";
    EXPECT_EQ(runTask(WarrantySqlite().insertWarranty(WarrantyModel::fromJson(second))), 3);
    const Rows rows = runTask(WarrantySqlite().getWarranties(3));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(WarrantyModel::fromJson(rows[0]).name, "Three months");
}

// ---- Reads: filters and console lines ----

TEST_F(ReferenceSqliteTest, UnitsByIdIncludeTheUnitsDerivedFromIt) {
    runTask(store("unit").insert(F::unit(1)));
    runTask(store("unit").insert(F::unit(2, 1)));
    runTask(store("unit").insert(F::unit(3, 1)));
    runTask(store("unit").insert(F::unit(4, 2)));
    LogCapture log;
    const Rows all = runTask(UnitSqlite().getUnits());
    EXPECT_EQ(all.size(), 4u);
    const Rows family = runTask(UnitSqlite().getUnits(1));
    std::vector<long long> ids;
    for (const auto& r : family)
        ids.push_back(r["id"].get<long long>());
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(family[1]["base_unit_multiplier"], 12.0);
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            "📌 Executing Query: SELECT * FROM units with args: []",
            "📌 Executing Query: SELECT * FROM units WHERE id = ? OR base_unit_id = ? with args: [1,1]"}));
}

TEST_F(ReferenceSqliteTest, StatementReadsLogOnlyTheUnfilteredQuery) {
    runTask(store("warranty").insert(F::warranty(2)));
    runTask(store("brand").insert(F::brand(5)));
    LogCapture log;
    EXPECT_EQ(runTask(WarrantySqlite().getWarranties(2)).size(), 1u);
    EXPECT_TRUE(runTask(WarrantySqlite().getWarranties(99)).empty());
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(runTask(BrandSqlite().getBrands()).size(), 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"📌 Executing Query: SELECT * FROM brands"}));
}

TEST_F(ReferenceSqliteTest, GuardedReadsShowRowsOrWarnWhenThereAreNone) {
    db();
    LogCapture log;
    EXPECT_TRUE(runTask(TableSqlite().getTables()).empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"⚠️ No data found"}));
    runTask(store("table").insert(F::table(9)));
    runTask(store("table").insert(F::table(10)));
    log.clear();
    const Rows rows = runTask(TableSqlite().getTables(10));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"✅ Data fetched successfully: " + Json(rows).dump()}));
}

TEST_F(ReferenceSqliteTest, PaymentMethodsByLocationComeBackWithTextAccounts) {
    runTask(store("payment").insert(F::paymentMethod(1)));
    runTask(store("payment").insert(F::paymentMethod(2)));
    Json cash = F::paymentMethod(1);
    cash["name"] = "cash";
    cash["account_id"] = nullptr;
    runTask(store("payment").insert(cash));

    const Rows rows = runTask(PaymentMethodSqlite().getPaymentMethods(1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["account_id"], "12");
    EXPECT_EQ(rows[1]["account_id"], "0") << "a method without an account stores 0";
    for (const auto& r : rows) {
        EXPECT_EQ(r["business_location_id"], 1);
        EXPECT_EQ(PaymentMethod::fromJson(r).accountId, r["name"] == "card" ? 12 : 0);
    }
    EXPECT_EQ(runTask(PaymentMethodSqlite().getPaymentMethods()).size(), 3u);
}

TEST_F(ReferenceSqliteTest, TheStaffPinNeverReachesTheFileOrTheConsole) {
    db();
    Json waiter = F::waiter(7);
    waiter["service_staff_pin"] = "739154";
    LogCapture log;
    EXPECT_EQ(runTask(WaiterSqlite().insertWaiter(WaiterModel::fromJson(waiter))), 7);
    const Rows rows = runTask(WaiterSqlite().getWaiters(7));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["service_staff_pin"].is_null());
    EXPECT_EQ(log.lines().back(), "✅ Data fetched successfully: 1 rows") << "rows are counted, never shown";
    for (const char* secret : {"739154", "QA58DOHB", "28763400001"})
        EXPECT_FALSE(log.contains(secret)) << secret;

    DatabaseHelper::instance().closeAllForTests(); // folds the write-ahead log into the file
    QFile file(QString::fromStdString(supportDir() + "/" + DatabaseHelper::fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("omar@example.com")) << "the row is in the file";
    EXPECT_FALSE(bytes.contains("739154"));
}

TEST_F(ReferenceSqliteTest, AWaiterWithoutBankDetailsKeepsTheTextNull) {
    Json waiter = F::waiter(8);
    waiter["bank_details"] = nullptr;
    runTask(store("waiter").insert(waiter));
    const Rows rows = runTask(WaiterSqlite().getWaiters(8));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["bank_details"], "null");
    EXPECT_FALSE(WaiterModel::fromJson(rows[0]).bankDetails.has_value());
}

// ---- Database errors ----

struct ReadErrorCase {
    const char* store;
    const char* prefix; // nullptr: the error reaches the caller
};

class ReferenceReadError : public ReferenceSqliteTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReferenceReadError, GuardedReadsGiveNoRowsOthersThrow) {
    const ReadErrorCase& c = GetParam();
    const Store& s = store(c.store);
    run(std::string("DROP TABLE ") + s.table);
    LogCapture log;
    if (!c.prefix) {
        EXPECT_THROW(runTask(s.readAll()), SqlError);
        EXPECT_TRUE(log.lines().empty()) << log.all();
        return;
    }
    EXPECT_TRUE(runTask(s.readAll()).empty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), c.prefix + std::string("no such table: ") + s.table);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReferenceReadError,
                         ::testing::Values(ReadErrorCase{"waiter", "❌ Error fetching waiters: "},
                                           ReadErrorCase{"location", nullptr},
                                           ReadErrorCase{"payment", nullptr},
                                           ReadErrorCase{"expense", "❌ Error while fetching data: "},
                                           ReadErrorCase{"table", "❌ Error fetching tables: "},
                                           ReadErrorCase{"service", "❌ Error while fetching data: "},
                                           ReadErrorCase{"taxonomy", "❌ Error fetching taxonomies: "},
                                           ReadErrorCase{"unit", "❌ Error fetching units: "},
                                           ReadErrorCase{"brand", "❌ Error fetching brands: "},
                                           ReadErrorCase{"warranty", "❌ Error fetching warranties: "},
                                           ReadErrorCase{"price", "❌ Error while fetching data: "}),
                         [](const auto& info) { return std::string(info.param.store); });

TEST_F(ReferenceSqliteTest, StatusMapInsertsReportAFailedStatement) {
    run("DROP TABLE BusinessLocations");
    run("DROP TABLE PaymentMethods");
    LogCapture log;
    const std::string expected = "❌ Error while inserting data: no such table: ";
    const Json location = runTask(store("location").insert(F::businessLocation()));
    EXPECT_EQ(location, (Json{{"status", "error"}, {"message", expected + "BusinessLocations"}}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{expected + "BusinessLocations"}));
    log.clear();
    const Json payment = runTask(store("payment").insert(F::paymentMethod()));
    EXPECT_EQ(payment, (Json{{"status", "error"}, {"message", expected + "PaymentMethods"}}));
    EXPECT_TRUE(log.lines().empty()) << "the payment-method insert writes nothing";
}

TEST_F(ReferenceSqliteTest, ARowIdOfZeroCountsAsFailure) {
    LogCapture log;
    try {
        runTask(store("unit").insert(F::unit(0)));
        ADD_FAILURE() << "row id 0 must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "❌ Failed to insert unit");
    }
    EXPECT_EQ(log.lines().back(), "❌ Error while inserting unit: ❌ Failed to insert unit");
    EXPECT_EQ(runTask(store("taxonomy").insert(F::taxonomy(0))),
              (Json{{"status", "error"}, {"message", "❌ Failed to insert taxonomy"}}));
}

TEST_F(ReferenceSqliteTest, AnUnopenableDatabaseFailsReadsAndInserts) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(supportDir() + "/" + DatabaseHelper::fileName)));
    EXPECT_THROW(runTask(BrandSqlite().getBrands()), SqlError);
    EXPECT_THROW(runTask(store("taxonomy").insert(F::taxonomy())), SqlError);
}
