/*
 * Checks the local history of cash drawer openings under a fake clock, which makes the stored
 * times exact. Openings are inserted, read back in insertion order and compared as whole JSON
 * rows; then the table is dropped to see how each call fails.
 */
#include "database/sqlite/cash_drawer_sqlite.h"

#include "model/cash_drawer_model.h"
#include "pos_test.h"

namespace {
class CashDrawerSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }
    FakeClock m_clock{DateTime::fromLocal(2024, 3, 7, 14, 5, 9, 250000)};
    CashDrawerSqlite m_store;
};

TEST_F(CashDrawerSqliteTest, StoresOpeningsThatReadBackAsRecords) {
    const DateTime now = Clock::localNow();
    const CashDrawerModel opened{0, "mona", std::nullopt, now, now, now};
    LogCapture log;
    const long long first = runTask(m_store.insertCashDrawer(
        opened.openingDateString(), opened.openingTimeString(), opened.reason, opened.username));
    EXPECT_TRUE(log.contains("✅ Cash drawer history inserted successfully"));
    // From 14:05:09.250, 750,000 microseconds lead to exactly 14:05:10, so the second row shows
    // whether a zero fraction is still written out.
    m_clock.advanceMicros(750'000);
    const long long second =
        runTask(m_store.insertCashDrawer("2024-03-07", "14:05:10", "float check", "ali"));
    EXPECT_GT(second, first);

    const Rows rows = runTask(m_store.getCashDrawers());
    ASSERT_EQ(rows.size(), 2u);
    // The insert is given no creation time: created_at comes from the clock. Comparing the dump
    // also pins the order of the columns.
    EXPECT_EQ(rows[0].dump(), R"({"id":)" + std::to_string(first) +
                                  R"(,"username":"mona","reason":"","opening_date":"2024-03-07",)"
                                  R"("opening_time":"14:05:09","created_at":"2024-03-07T14:05:09.250"})");
    EXPECT_EQ(rows[1]["created_at"], "2024-03-07T14:05:10.000") << "milliseconds always";
    EXPECT_EQ(CashDrawerModel::fromJson(rows[0]).reason, "") << "no reason reads back as the empty text";
}

TEST_F(CashDrawerSqliteTest, ErrorsAreAnEmptyHistoryOrAThrow) {
    runTask([]() -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        co_await db->execute("DROP TABLE cash_drawer_history");
    }());
    LogCapture log;
    // A failed read looks like an empty history to the caller and only the log tells them apart,
    // while a failed insert is logged and thrown.
    EXPECT_TRUE(runTask(m_store.getCashDrawers()).empty());
    EXPECT_TRUE(log.contains("❌ Error fetching cash drawer history: "));
    EXPECT_ANY_THROW(runTask(m_store.insertCashDrawer("2024-03-07", "14:05:09", std::nullopt, "mona")));
    EXPECT_TRUE(log.contains("❌ Error while inserting cash drawer history: "));
}
} // namespace
