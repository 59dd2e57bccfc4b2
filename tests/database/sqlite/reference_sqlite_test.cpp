/*
 * Runs the local SQLite stores against an on-disk database under a fixed clock and checks their
 * exact console lines, error texts and file contents. Most rows go in through insertLocal of a
 * kind looked up by name, then come back through a store class. The stores and the fixture's run()
 * reach the same database through DatabaseHelper, so a table dropped with run() is gone for the
 * stores as well.
 */
#include "database/database_helper.h"
#include "database/sql_error.h"
#include "database/sqlite/brand_sqlite.h"
#include "database/sqlite/table_sqlite.h"
#include "database/sqlite/waiter_sqlite.h"
#include "database/sqlite/warranty_sqlite.h"
#include "model/reference_fixtures.h"
#include "pos_test.h"
#include "reference_store_kinds.h"

#include <QFile>

// The cases both reference stores answer are in reference_store_family_test.cpp;
// here the local store's own console lines, error texts and file.

namespace F = ReferenceFixtures;

namespace {
const ReferenceStoreKinds::Kind& localKind(const std::string& name) {
    return ReferenceStoreKinds::kind(name);
}

const std::string kLocalStamp = "2024-05-01T09:30:00.250";

} // namespace

class ReferenceSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }

    // A test may call this just to have the database opened before its LogCapture starts, which
    // keeps anything opening does out of the captured lines.
    Database* db() { return runTask(DatabaseHelper::instance().database()); }
    void run(const std::string& sql) {
        // The lambda captures nothing because a coroutine copies its parameters into its own
        // frame, while captures would stay in the lambda object and depend on its lifetime.
        runTask([](Database* db, std::string s) -> QCoro::Task<void> { co_await db->execute(s); }(db(), sql));
    }

    FakeClock m_clock{*DateTime::parse(kLocalStamp)};
};

// ---- Reads: filters and console lines ----

TEST_F(ReferenceSqliteTest, StatementReadsLogOnlyTheUnfilteredQuery) {
    runTask(localKind("warranty").insertLocal(F::warranty(2)));
    runTask(localKind("brand").insertLocal(F::brand(5)));
    LogCapture log;
    EXPECT_EQ(runTask(WarrantySqlite().getWarranties(2)).size(), 1u);
    EXPECT_TRUE(runTask(WarrantySqlite().getWarranties(99)).empty());
    // The hit on id 2 and the miss on id 99 must both be silent, so the single line expected below
    // can only come from the unfiltered brand read.
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(runTask(BrandSqlite().getBrands()).size(), 1u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"📌 Executing Query: SELECT * FROM brands"}));
}

TEST_F(ReferenceSqliteTest, GuardedReadsShowRowsOrWarnWhenThereAreNone) {
    db();
    LogCapture log;
    EXPECT_TRUE(runTask(TableSqlite().getTables()).empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"⚠️ No data found"}));
    runTask(localKind("table").insertLocal(F::table(9)));
    runTask(localKind("table").insertLocal(F::table(10)));
    // Drops whatever the two inserts wrote, since the comparison below covers the whole list of
    // lines.
    log.clear();
    const Rows rows = runTask(TableSqlite().getTables(10));
    ASSERT_EQ(rows.size(), 1u);
    // Tables 9 and 10 are both stored, but the line must hold only the filtered row for 10, dumped
    // just as the caller received it.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"✅ Data fetched successfully: " + Json(rows).dump()}));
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
    // The capture began before the insert, so this search covers the lines of both the write and
    // the read.
    for (const char* secret : {"739154", "QA58DOHB", "28763400001"})
        EXPECT_FALSE(log.contains(secret)) << secret;

    DatabaseHelper::instance().closeAllForTests(); // folds the write-ahead log into the file
    QFile file(QString::fromStdString(supportDir() + "/" + DatabaseHelper::fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Without this positive check, the search for the pin would also pass on a file that had never
    // received the row.
    EXPECT_TRUE(bytes.contains("omar@example.com")) << "the row is in the file";
    EXPECT_FALSE(bytes.contains("739154"));
}

TEST_F(ReferenceSqliteTest, AWaiterWithoutBankDetailsKeepsTheTextNull) {
    Json waiter = F::waiter(8);
    waiter["bank_details"] = nullptr;
    runTask(localKind("waiter").insertLocal(waiter));
    const Rows rows = runTask(WaiterSqlite().getWaiters(8));
    ASSERT_EQ(rows.size(), 1u);
    // A JSON null is stored as the four-letter text "null" rather than as SQL NULL, and fromJson
    // has to turn that text back into an empty optional.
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
    const auto& s = localKind(c.store);
    // A missing table is what makes the read fail; the same name then completes the expected
    // message.
    run(std::string("DROP TABLE ") + s.table);
    LogCapture log;
    if (!c.prefix) {
        EXPECT_THROW(runTask(s.readLocal()), SqlError);
        EXPECT_TRUE(log.lines().empty()) << log.all();
        return;
    }
    EXPECT_TRUE(runTask(s.readLocal()).empty());
    // Stops the test here on an empty log, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.lines().empty());
    // Only the last line is compared, so a store may log its query first. For brand it reads "❌
    // Error fetching brands: no such table: brands".
    EXPECT_EQ(log.lines().back(), c.prefix + std::string("no such table: ") + s.table);
}

// The store name becomes the end of the test name, so it must be unique in this list and use only
// characters GoogleTest accepts there.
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
    const Json location = runTask(localKind("location").insertLocal(F::businessLocation()));
    EXPECT_EQ(location, (Json{{"status", "error"}, {"message", expected + "BusinessLocations"}}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{expected + "BusinessLocations"}));
    // The location insert logged the same text it returned; clearing it lets the payment insert be
    // checked for silence.
    log.clear();
    const Json payment = runTask(localKind("payment").insertLocal(F::paymentMethod()));
    EXPECT_EQ(payment, (Json{{"status", "error"}, {"message", expected + "PaymentMethods"}}));
    EXPECT_TRUE(log.lines().empty()) << "the payment-method insert writes nothing";
}

TEST_F(ReferenceSqliteTest, ARowIdOfZeroCountsAsFailure) {
    LogCapture log;
    try {
        // The fixture's id of 0 comes back as the inserted row id, which the store treats as a
        // failed insert and throws.
        runTask(localKind("unit").insertLocal(F::unit(0)));
        ADD_FAILURE() << "row id 0 must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "❌ Failed to insert unit");
    }
    // The exception text already starts with the cross mark, so the logged line carries the mark
    // twice.
    EXPECT_EQ(log.lines().back(), "❌ Error while inserting unit: ❌ Failed to insert unit");
    // The same zero id gives a status map here instead of an exception.
    EXPECT_EQ(runTask(localKind("taxonomy").insertLocal(F::taxonomy(0))),
              (Json{{"status", "error"}, {"message", "❌ Failed to insert taxonomy"}}));
}

TEST_F(ReferenceSqliteTest, AnUnopenableDatabaseFailsReadsAndInserts) {
    // A directory placed at the database's path keeps SQLite from opening a file there. It must
    // exist before the first open, so this test never calls db() beforehand.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(supportDir() + "/" + DatabaseHelper::fileName)));
    EXPECT_THROW(runTask(BrandSqlite().getBrands()), SqlError);
    // This insert answers a zero row id with a status map, yet a failed open still reaches the
    // caller as an exception.
    EXPECT_THROW(runTask(localKind("taxonomy").insertLocal(F::taxonomy())), SqlError);
}
