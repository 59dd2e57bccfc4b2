/*
 * Puts each kind of reference data through the same insert, duplicate and read cases on SQLite and
 * on SQL Server. Fixture fixes the clock and offers insert and readAll, which look a kind up by
 * name and call its local or its server functions depending on onSqlite(). Two case tables hold
 * what each side should answer, and the tests pick the matching half. The last tests call the
 * store classes directly, for reads that take an id or a location.
 */
#include "database/mssql/payment_method_mssql.h"
#include "database/mssql/unit_mssql.h"
#include "database/mssql/warranty_mssql.h"
#include "database/sql_error.h"
#include "database/sqlite/payment_methods_sqlite.h"
#include "database/sqlite/unit_sqlite.h"
#include "database/sqlite/warranty_sqlite.h"
#include "model/reference_fixtures.h"
#include "reference_store_kinds.h"
#include "store_family.h"
#include "store_inputs.h"

#include <algorithm>

// The reference-data cases both store families answer, each member through
// its own classes: the local stores answer rows and, for some kinds, a row id;
// the SQL Server ones JSON text and status maps.

namespace ReferenceFamilyCases {

// The fixture's clock is parsed from this text, so a column equal to it was stamped from the
// program's clock. kServerTime is the same moment with a space for the T, and the two must be
// changed together.
const std::string kStamp = "2024-05-01T09:30:00.250";
const std::string kServerTime = "2024-05-01 09:30:00.250"; // GETDATE() as the database gives it back

// The map is compared as a whole, so an answer with an additional key would not match.
Json success(const char* message) {
    return Json{{"status", "success"}, {"message", message}};
}
const Json kLocalSuccess = success("Data inserted successfully");

// Inserts and reads of a kind on the member under test, with the clock fixed.
template <typename Base> class Fixture : public Base {
protected:
    // The base set-up runs first, then the fixed clock takes over, before any record is stored.
    void SetUp() override {
        Base::SetUp();
        Clock::setInstance(&m_clock);
    }
    // Returns Json for both sides, so a plain row id such as 7 and a status map can be compared in
    // the same way. Base is a template parameter, so its members are found only through this->.
    Json insert(const std::string& name, const Json& record) {
        const auto& k = ReferenceStoreKinds::kind(name);
        return this->onSqlite() ? runTask(k.insertLocal(record))
                                : runTask(k.insertServer(this->connection(), record));
    }
    Json readAll(const std::string& name) {
        const auto& k = ReferenceStoreKinds::kind(name);
        // The round brackets matter: with nlohmann's Json, braces could wrap the list of rows in
        // another array.
        if (this->onSqlite())
            return Json(runTask(k.readLocal()));
        return StoreInputs::rowsOf(runTask(k.readServer(this->connection())));
    }

    // kStamp must remain a text that DateTime::parse accepts, since the result is dereferenced
    // right here.
    FakeClock m_clock{*DateTime::parse(kStamp)};
};

// What one member answers to a case.
struct RoundTrip {
    // Either a row id or a status map, depending on the kind and the side.
    Json result;                    // the insert's answer
    Json stored;                    // columns of the row read back that must hold these values
    std::vector<std::string> lines; // the console while inserting
};
// The name is the key for ReferenceStoreKinds::kind. Which of the two expectations applies is
// decided by onSqlite() when the test runs.
struct RoundTripCase {
    const char* name;
    RoundTrip local;
    RoundTrip server;
};

// The two sides differ on purpose. For the waiter, SQLite answers the id 7 and keeps times as text
// with a T, while SQL Server answers a success map and gives times with a space. An empty list of
// lines, as for the local payment, means that nothing at all may be written to the console.
const std::vector<RoundTripCase>& roundTripCases() {
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so
    // each column must stay a {"name", value} pair. Whole and decimal numbers compare by value:
    // the local price 25 would also match 25.0.
    static const std::vector<RoundTripCase> cases{
        {"waiter",
         {7,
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
         {success("Waiter inserted successfully"),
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
          {"📌 Inserting Waiter...", "✅ Waiter Inserted Successfully"}}},
        {"location",
         {kLocalSuccess,
          {{"id", 1},
           {"location_id", "BL0001"},
           {"print_receipt_on_invoice", 1},
           {"selling_price_group_id", nullptr},
           {"accounting_default_map", R"({"sell":{"payment_account":"1"}})"},
           {"created_at", nullptr},
           {"updated_at", nullptr}},
          {"✅ Data Inserted Successfully"}},
         {success("Data inserted successfully"),
          {{"id", 1}, {"name", "Main Shop"}, {"print_receipt_on_invoice", 1}, {"created_at", nullptr}},
          {"📌 Inserting Business Location...", "✅ Data Inserted Successfully"}}},
        {"payment",
         {kLocalSuccess,
          {{"id", 1}, {"business_location_id", 1}, {"label", "Card"}, {"account_id", "12"}},
          {}},
         {success("Data inserted successfully"),
          {{"id", 1}, {"business_location_id", 1}, {"label", "Card"}},
          {"📌 Inserting Payment Method...", "✅ Data Inserted Successfully"}}},
        {"expense",
         {kLocalSuccess,
          {{"id", 4}, {"name", "Rent"}, {"code", "R1"}},
          {"✅ Data Inserted Successfully with ID: 4"}},
         {success("Data inserted successfully"),
          {{"id", 4}, {"name", "Rent"}, {"code", "R1"}},
          {"📌 Inserting Expense Category...", "✅ Data Inserted Successfully"}}},
        {"table",
         {9,
          {{"id", 9}, {"description", ""}, {"created_at", nullptr}, {"deleted_at", nullptr}},
          {"✅ Data Inserted Successfully with ID: 9"}},
         {success("Data inserted successfully"),
          {{"id", 9}, {"description", ""}, {"created_at", nullptr}},
          {"📌 Inserting Table...", "✅ Data Inserted Successfully"}}},
        {"service",
         {1,
          {{"packing_charge", 2.5},
           {"description", nullptr},
           {"enable_custom_fields", 0},
           {"created_at", kStamp},
           {"updated_at", kStamp}},
          {"📌 Inserting Type of Service...", "✅ Data Inserted Successfully"}},
         {success("Data inserted successfully"),
          {{"name", "Dine in"},
           {"packing_charge", 2.5},
           {"enable_custom_fields", 0},
           {"created_at", kServerTime},
           {"updated_at", kServerTime}},
          {"📌 Inserting Type of Service...", "✅ Data Inserted Successfully"}}},
        {"taxonomy",
         {success("Taxonomy inserted successfully"),
          {{"id", 10}, {"short_code", nullptr}, {"created_at", kStamp}, {"deleted_at", nullptr}},
          {"📌 Inserting Taxonomy...", "✅ Taxonomy Inserted Successfully"}},
         {success("Taxonomy inserted successfully"),
          {{"id", 10}, {"name", "Drinks"}, {"short_code", nullptr}, {"created_at", kServerTime}},
          {"📌 Inserting Taxonomy...", "✅ Taxonomy Inserted Successfully"}}},
        {"unit",
         {1,
          {{"base_unit_id", nullptr}, {"base_unit_multiplier", nullptr}, {"updated_at", kStamp}},
          {"📌 Inserting Unit...", "✅ Unit Inserted Successfully"}},
         {success("Unit inserted successfully"),
          {{"base_unit_id", nullptr}, {"updated_at", kServerTime}},
          {"📌 Inserting Unit...", "✅ Unit Inserted Successfully"}}},
        {"brand",
         {5,
          {{"description", nullptr}, {"created_at", kStamp}},
          {"📌 Inserting Brand...", "✅ Brand Inserted Successfully"}},
         {success("Brand inserted successfully"),
          {{"id", 5}, {"description", nullptr}, {"created_at", kServerTime}},
          {"📌 Inserting Brand...", "✅ Brand Inserted Successfully"}}},
        {"warranty",
         {2,
          {{"id", 2}, {"description", ""}, {"duration_display", "1 Years"}, {"created_at", kStamp}},
          {"📌 Inserting Warranty...", "✅ Warranty Inserted Successfully"}},
         {success("Warranty inserted successfully"),
          {{"id", 2}, {"description", ""}, {"duration_display", "1 Years"}, {"created_at", kServerTime}},
          {"📌 Inserting Warranty...", "✅ Warranty Inserted Successfully"}}},
        {"price",
         {1,
          {{"service_id", 1}, {"location_id", 1}, {"price", 25}},
          {"📌 Inserting Location Price Group...", "✅ Data Inserted Successfully"}},
         {success("Data inserted successfully"),
          {{"service_id", 1}, {"location_id", 1}, {"price", 25.0}},
          {"📌 Inserting Location Price Group...", "✅ Data Inserted Successfully"}}},
    };
    return cases;
}

// The same record twice. The local stores differ by kind; SQL Server refuses
// a stored id with its error map, never replacing the row.
enum class Second { Throws, ErrorMap, Replaces, AddsRow };
struct Duplicate {
    Second second;
    const char* prefix; // of the thrown error's console line, or of the error map's message
    // 1 where the second insert is refused or takes the place of the first row, 2 where it adds
    // one.
    size_t rowsAfter;
};
// As with the round trips, one half is for SQLite and the other for SQL Server.
struct DuplicateCase {
    const char* name;
    Duplicate local;
    Duplicate server;
};

// Locally a taken id throws for waiter, table, service, unit and brand, gives an error map for
// taxonomy and expense, and replaces the row for location and warranty. Payment and price add a
// second row on both sides, since neither side refuses the repeated record.
const std::vector<DuplicateCase>& duplicateCases() {
    // Copied into the table below, so it need not outlive the first call. The prefix is empty
    // because a successful insert has no error text.
    const Duplicate added{Second::AddsRow, "", 2};
    static const std::vector<DuplicateCase> cases{
        {"waiter",
         {Second::Throws, "❌ Error while inserting waiter: ", 1},
         {Second::ErrorMap, "❌ Error while inserting waiter: ", 1}},
        {"table",
         {Second::Throws, "❌ Error while inserting data: ", 1},
         {Second::ErrorMap, "❌ Error while inserting data: ", 1}},
        {"service",
         {Second::Throws, "❌ Error while inserting data: ", 1},
         {Second::ErrorMap, "❌ Error while inserting data: ", 1}},
        {"unit",
         {Second::Throws, "❌ Error while inserting unit: ", 1},
         {Second::ErrorMap, "❌ Error while inserting unit: ", 1}},
        {"brand",
         {Second::Throws, "❌ Error while inserting brand: ", 1},
         {Second::ErrorMap, "❌ Error while inserting brand: ", 1}},
        {"taxonomy",
         {Second::ErrorMap, "❌ Error while inserting taxonomy: ", 1},
         {Second::ErrorMap, "❌ Error while inserting taxonomy: ", 1}},
        {"expense",
         {Second::ErrorMap, "❌ Error while inserting data: ", 1},
         {Second::ErrorMap, "❌ Error while inserting data: ", 1}},
        {"location", {Second::Replaces, "", 1}, {Second::ErrorMap, "❌ Error while inserting data: ", 1}},
        {"warranty", {Second::Replaces, "", 1}, {Second::ErrorMap, "❌ Error while inserting warranty: ", 1}},
        {"payment", added, added},
        {"price", added, added},
    };
    return cases;
}

} // namespace ReferenceFamilyCases

namespace RF = ReferenceFamilyCases;

// ---- One record of each kind goes in and comes back as its reader expects ----

class ReferenceRoundTripFamily : public RF::Fixture<StoreFamilyCaseTest<RF::RoundTripCase>> {};

// Inserts the kind's sample record once, then checks in turn the answer, the console, the stored
// columns and whether the model can read the row.
TEST_P(ReferenceRoundTripFamily, StoresTheColumnsAndReadsBack) {
    const RF::RoundTripCase& c = testCase();
    const RF::RoundTrip& expected = onSqlite() ? c.local : c.server;
    const auto& kind = ReferenceStoreKinds::kind(c.name);
    LogCapture log;
    EXPECT_EQ(insert(c.name, kind.fixture()), expected.result);
    // Compared before readAll, because a read may write to the console too: the local unit store
    // logs each query it runs.
    EXPECT_EQ(log.lines(), expected.lines);

    const Json rows = readAll(c.name);
    // Stops the test here if there is no row, since rows[0] is used below.
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    // Only the columns listed in the case are compared, and each of them has to be present in the
    // row. A column that matters must be added to the table to be checked.
    for (auto it = expected.stored.begin(); it != expected.stored.end(); ++it)
        EXPECT_EQ(rows[0][it.key()], it.value()) << it.key();
    // Shows that the kind's model accepts the row as the store gives it; the values it reads are
    // not compared.
    EXPECT_NO_THROW(kind.reader(rows[0])) << rows[0].dump();
}

INSTANTIATE_STORE_FAMILY_CASES_ON_STAND_IN(ReferenceRoundTripFamily, RF::roundTripCases());

// ---- The same record twice ----

class ReferenceDuplicateFamily : public RF::Fixture<StoreFamilyCaseTest<RF::DuplicateCase>> {};

// Stores a record, stores it again under the same key with another name, and then checks both the
// answer and which row is left.
TEST_P(ReferenceDuplicateFamily, SecondInsertAnswersByKind) {
    const RF::DuplicateCase& c = testCase();
    const RF::Duplicate& expected = onSqlite() ? c.local : c.server;
    const auto& kind = ReferenceStoreKinds::kind(c.name);
    Json record = kind.fixture();
    insert(c.name, record);
    // The changed name tells afterwards whether the first row was kept or replaced. Kinds without
    // a name are judged by the answer and the row count.
    if (record.contains("name"))
        record["name"] = "Renamed";
    // Capturing starts after the first insert, so its success lines do not mix with those of the
    // second.
    LogCapture log;
    // The database's own words for a taken key.
    const char* keyError = onSqlite() ? "UNIQUE constraint failed" : "PRIMARY KEY";
    switch (expected.second) {
    case RF::Second::Throws:
        try {
            insert(c.name, record);
            ADD_FAILURE() << "a stored id must be refused";
        } catch (const SqlError& e) {
            // The exception must be about the taken key; any other SqlError would fail here.
            EXPECT_TRUE(e.isKeyViolation());
            // The store writes its prefix and the error text to the console and still lets the
            // exception through. Only the last line is compared, since some kinds announce the
            // insert first.
            EXPECT_EQ(log.lines().back(), expected.prefix + std::string(e.what()));
        }
        break;
    case RF::Second::ErrorMap: {
        const Json answer = insert(c.name, record);
        EXPECT_EQ(answer["status"], "error");
        EXPECT_TRUE(StoreInputs::startsWith(answer["message"], expected.prefix)) << answer.dump();
        // Looks for the database's own wording, so an error map caused by something else does not
        // pass.
        EXPECT_NE(answer["message"].get<std::string>().find(keyError), std::string::npos) << answer.dump();
        if (onSqlite()) {
            EXPECT_FALSE(log.contains(expected.prefix)) << "the error map is not written to the console";
        }
        break;
    }
    case RF::Second::Replaces:
        EXPECT_NO_THROW(insert(c.name, record));
        break;
    case RF::Second::AddsRow: {
        Json answer;
        EXPECT_NO_THROW(answer = insert(c.name, record));
        // Only the server answer has one form here. Locally payment gives a success map and price
        // a row id, so there it is enough that nothing is thrown.
        if (!onSqlite()) {
            EXPECT_EQ(answer["status"], "success");
        }
        break;
    }
    }
    // Locally the table is read with plain SQL and not through the store, so the count is that of
    // the table itself.
    const Json rows =
        onSqlite() ? Json(storedRows(std::string("SELECT * FROM ") + kind.table)) : readAll(c.name);
    // An ASSERT, because rows[0] and, for added rows, rows[1] are used next.
    ASSERT_EQ(rows.size(), expected.rowsAfter);
    if (expected.second == RF::Second::Replaces) {
        EXPECT_EQ(rows[0]["name"], "Renamed");
    } else if (expected.second == RF::Second::AddsRow) {
        // Not every kind's rows carry an id. Where they do, the two must differ, which shows that
        // the second record got a key of its own.
        if (rows[0].contains("id")) {
            EXPECT_NE(rows[0]["id"], rows[1]["id"]);
        }
    } else {
        // For a kind without a name, value() gives null, which also differs from "Renamed"; there
        // the row count alone shows that nothing was added.
        EXPECT_NE(rows[0].value("name", Json()), "Renamed") << "the stored row stays as it was";
    }
}

INSTANTIATE_STORE_FAMILY_CASES_ON_STAND_IN(ReferenceDuplicateFamily, RF::duplicateCases());

// ---- Reads with an argument ----

class ReferenceStoreFamily : public RF::Fixture<StoreFamilyTest> {};
INSTANTIATE_STORE_FAMILIES_ON_STAND_IN(ReferenceStoreFamily);

TEST_P(ReferenceStoreFamily, AWarrantyIsFoundByTheServerIdProductsReferTo) {
    // Another warranty already stored must not shift the ids.
    insert("warranty", ReferenceFixtures::warranty(40));
    Json second = ReferenceFixtures::warranty(3);
    second["name"] = "Three months";
    // The local answer is the id that was handed in, 3, and not 41, the next one after the stored
    // 40.
    EXPECT_EQ(insert("warranty", second),
              onSqlite() ? Json(3) : RF::success("Warranty inserted successfully"));
    // Asks by the given id, so exactly one row must come back although two warranties are stored.
    const Json rows = onSqlite() ? Json(runTask(WarrantySqlite().getWarranties(3)))
                                 : StoreInputs::rowsOf(runTask(WarrantyMSSQL(connection()).getWarranties(3)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(WarrantyModel::fromJson(rows[0]).name, "Three months");
    EXPECT_EQ(rows[0]["name"], "Three months");
    // SQL Server allows IDENTITY_INSERT for only one table at a time in a session, so a warranty
    // insert that left it on could disturb later inserts into other tables.
    if (!onSqlite()) {
        // IDENTITY_INSERT is back off: another identity table takes generated ids again.
        EXPECT_EQ(insert("payment", ReferenceFixtures::paymentMethod(1))["status"], "success");
    }
}

// Units 2 and 3 are based on unit 1, and unit 4 on unit 2. Asking for 1 gives 1, 2 and 3: the
// search goes one level down, so unit 4 is left out.
TEST_P(ReferenceStoreFamily, UnitsByIdIncludeTheUnitsDerivedFromIt) {
    insert("unit", ReferenceFixtures::unit(1));
    insert("unit", ReferenceFixtures::unit(2, 1));
    insert("unit", ReferenceFixtures::unit(3, 1));
    insert("unit", ReferenceFixtures::unit(4, 2));
    // Starts after the inserts, so that on SQLite it holds exactly the two read queries compared
    // below.
    LogCapture log;
    EXPECT_EQ(readAll("unit").size(), 4u);
    const Json family = onSqlite() ? Json(runTask(UnitSqlite().getUnits(1)))
                                   : StoreInputs::rowsOf(runTask(UnitMSSQL(connection()).getUnits(1)));
    std::vector<long long> ids;
    for (const auto& r : family)
        ids.push_back(r["id"].get<long long>());
    if (!onSqlite())
        std::sort(ids.begin(), ids.end()); // SQL Server gives no order
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3}));
    if (onSqlite()) {
        // family[1] is unit 2, the first derived one; the order of ids was checked just above.
        EXPECT_EQ(family[1]["base_unit_multiplier"], 12.0);
        // The second query binds the id twice, once for the unit itself and once for base_unit_id,
        // hence [1,1].
        EXPECT_EQ(
            log.lines(),
            (std::vector<std::string>{
                "📌 Executing Query: SELECT * FROM units with args: []",
                "📌 Executing Query: SELECT * FROM units WHERE id = ? OR base_unit_id = ? with args: [1,1]"}));
    } else {
        // An unknown unit gives an empty text and not an empty JSON list, so a caller has to test
        // for it before parsing.
        EXPECT_EQ(runTask(UnitMSSQL(connection()).getUnits(9)), "") << "no unit: the empty text";
    }
}

// Two methods belong to location 1 and one to location 2. The read for location 1 must give two
// rows, while the read without a location gives all three.
TEST_P(ReferenceStoreFamily, PaymentMethodsAreReadByLocation) {
    insert("payment", ReferenceFixtures::paymentMethod(1));
    insert("payment", ReferenceFixtures::paymentMethod(2));
    Json third = ReferenceFixtures::paymentMethod(1);
    // Only the local record is altered, because the account checks at the end are made only on
    // SQLite.
    if (onSqlite()) {
        third["name"] = "cash";
        third["account_id"] = nullptr;
    }
    insert("payment", third);

    const Json rows =
        onSqlite() ? Json(runTask(PaymentMethodSqlite().getPaymentMethods(1)))
                   : StoreInputs::rowsOf(runTask(PaymentMethodMSSQL(connection()).getPaymentMethods(1)));
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows)
        EXPECT_EQ(r["business_location_id"], 1);
    EXPECT_EQ(readAll("payment").size(), 3u);
    // These checks rely on the rows coming back in the order they were stored: the card with
    // account 12 first, then the cash method whose account was null.
    if (onSqlite()) {
        // Accounts come back as text.
        EXPECT_EQ(rows[0]["account_id"], "12");
        EXPECT_EQ(rows[1]["account_id"], "0") << "a method without an account stores 0";
        // The model turns the text back into a number: "12" becomes 12 and "0" becomes 0. After
        // reading, a method without an account therefore has account 0, not null.
        for (const auto& r : rows)
            EXPECT_EQ(PaymentMethod::fromJson(r).accountId, r["name"] == "card" ? 12 : 0);
    }
}
