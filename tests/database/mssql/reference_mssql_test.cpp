#include "database/mssql/cash_drawer_mssql.h"
#include "database/mssql/mssql_values.h"
#include "database/mssql/table_mssql.h"
#include "model/cash_drawer_model.h"
#include "model/reference_fixtures.h"
#include "mssql_test.h"
#include "reference_store_kinds.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

// The cases both reference stores answer are in reference_store_family_test.cpp;
// here SQL Server's own: names kept as base64, bound values, identity
// inserts, connection handling and the cash drawer.

namespace F = ReferenceFixtures;

namespace {
const ReferenceStoreKinds::Kind& store(const std::string& name) {
    return ReferenceStoreKinds::kind(name);
}

// Answers are compared with this whole map, so an additional key or a changed message fails the
// test too.
Json success(const char* message) {
    return Json{{"status", "success"}, {"message", message}};
}
const Json kNoConnection = Json{{"status", "error"}, {"message", "❌ Not connected to the database."}};
// The same moment as kServerTime in another notation: this one feeds the clock, the other is what
// a row shows. Change both together.
const std::string kStamp = "2024-05-01T09:30:00.250";
const std::string kServerTime = "2024-05-01 09:30:00.250"; // GETDATE() as the database gives it back

} // namespace

class ReferenceMSSQLTest : public MSSQLTest {
protected:
    void SetUp() override {
        MSSQLTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    // Gives back the store's status map without checking it, so a test that depends on the insert
    // has to look at the status or at the rows read later.
    Json insert(const std::string& kind, const Json& record) {
        return runTask(store(kind).insertServer(connection(), record));
    }
    Json readAll(const std::string& kind) {
        return StoreInputs::rowsOf(runTask(store(kind).readServer(connection())));
    }

    // The parse result is dereferenced at once, so kStamp must stay a text that DateTime::parse
    // can read.
    FakeClock m_clock{*DateTime::parse(kStamp)};
};

// ---- Names kept as base64 ----

TEST_F(ReferenceMSSQLTest, ArabicNamesAreStoredAsBase64AndReadBackAsText) {
    const std::string arabic = "صالة الطعام";
    for (const char* kind : {"location", "service", "taxonomy"}) {
        Json record = store(kind).fixture();
        record["name"] = arabic;
        ASSERT_EQ(insert(kind, record)["status"], "success") << kind;
        // The raw read goes past the store's decoding and shows the column as stored. A table name
        // can't be a bound parameter, so it is joined into the statement.
        const Rows raw = sql(std::string("SELECT name FROM ") + store(kind).table);
        ASSERT_EQ(raw.size(), 1u);
        EXPECT_EQ(raw[0]["name"], MSSQLValues::toBase64(arabic)) << kind;
        EXPECT_EQ(readAll(kind)[0]["name"], arabic) << kind;
    }
}

TEST_F(ReferenceMSSQLTest, ANameThatIsNotBase64ComesBackAsStoredWithAConsoleLine) {
    // Written directly because the store would encode the name itself. Row 1 can't be decoded and
    // row 2 can, which shows that one bad name doesn't stop the rest of the read.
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
    // The log still holds the lines of the service read, but those lack "for item 10", so they
    // can't satisfy this check.
    EXPECT_TRUE(log.contains("⚠️ Failed to decode name for item 10: ")) << log.all();
}

TEST_F(ReferenceMSSQLTest, ApostrophesAreStoredAndReadBackUnchanged) {
    Json brand = F::brand(5);
    brand["name"] = "Bob's O'Brien";
    // If this were pasted into the statement, its first quote would close the literal and the
    // DELETE would run. Reading it back unchanged shows that it was handled as data.
    brand["description"] = "'); DELETE FROM brands; --";
    EXPECT_EQ(insert("brand", brand)["status"], "success");
    const Json rows = readAll("brand");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Bob's O'Brien");
    EXPECT_EQ(rows[0]["description"], "'); DELETE FROM brands; --");
}

// ---- Reads with an argument ----

TEST_F(ReferenceMSSQLTest, ReadsByIdBindTheId) {
    // Two tables are stored so that a read ignoring its argument would return two rows and fail.
    insert("table", F::table(9));
    insert("table", F::table(10));
    const Json one = StoreInputs::rowsOf(runTask(TableMSSQL(connection()).getTables(10)));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["id"], 10);
    // The search is for the bare characters 10 in each recorded statement. Something like TOP 100
    // or a column size of 10 would also trip it, even with the id bound.
    for (const auto& call : recorder().statements())
        EXPECT_EQ(call.sql.find("10"), std::string::npos) << "the id is bound: " << call.sql;
}

TEST_F(ReferenceMSSQLTest, WaiterRowsNeverReachTheConsole) {
    // The capture starts before the insert, so it covers writing as well as reading. The texts
    // below prove something only while F::waiter(7) contains them; keep the two in step.
    LogCapture log;
    insert("waiter", F::waiter(7));
    EXPECT_EQ(readAll("waiter").size(), 1u);
    for (const char* secret : {"4321", "QA58DOHB", "28763400001", "omar@example.com"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

// ---- Warranties ----

TEST_F(ReferenceMSSQLTest, AWarrantyFallsBackToAGeneratedIdWhereIdentityInsertIsRefused) {
    // With identity inserts refused, the requested id 40 can't be kept. The store still reports
    // success and the row gets id 1, so a caller learns of the new id only from the console
    // warning.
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
    for (const auto& s : ReferenceStoreKinds::kinds()) {
        // Empty text is also what MSSQLValues::answerText gives for no rows, so a caller can't
        // tell the two apart by the answer; the console line does that.
        EXPECT_EQ(runTask(s.readServer(fresh)), "") << s.name;
        EXPECT_EQ(runTask(s.insertServer(fresh, s.fixture())), kNoConnection) << s.name;
    }
    EXPECT_EQ(runTask(CashDrawerMSSQL(fresh).getCashDrawers()), "");
    EXPECT_EQ(
        runTask(CashDrawerMSSQL(fresh).insertCashDrawer("2024-05-01", "09:30:00", std::nullopt, "omar")),
        kNoConnection);
    EXPECT_TRUE(log.contains("❌ Not connected to the database."));
    // The connection check has to come before any SQL: nothing may reach the recorder, not even
    // from the inserts.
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
    // A missing reason is read back as empty text, not as null.
    EXPECT_EQ(rows[0]["reason"], "");
    EXPECT_EQ(rows[0]["username"], "omar");
    EXPECT_EQ(rows[0]["created_at"], kServerTime);
    EXPECT_EQ(rows[1]["reason"], "Change");
    // The model is built from a row as the store returns it, so this also checks that the column
    // names and the date and time formats fit what fromJson expects.
    const CashDrawerModel drawer = CashDrawerModel::fromJson(rows[1]);
    EXPECT_EQ(drawer.openingDateString(), "2024-05-02");
    EXPECT_EQ(drawer.openingTimeString(), "10:00:00");
}
