#include "database/sqlite_connection.h"

#include "pos_test.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <stop_token>

namespace {

constexpr long long rowsCounted = 200000;

// stop_at(i): asks the stop source given as the function's data for a stop
// when i reaches 1000, so a statement is stopped while it steps.
void stopAt(sqlite3_context* context, int, sqlite3_value** values) {
    const long long i = sqlite3_value_int64(values[0]);
    if (i == 1000)
        static_cast<std::stop_source*>(sqlite3_user_data(context))->request_stop();
    sqlite3_result_int64(context, i);
}

const std::string counting = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "SELECT count(stop_at(i)) AS n FROM n";

class SqliteConnectionStopTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        sqlite3_create_function(m_connection.handle(), "stop_at", 1, SQLITE_UTF8, &m_source, &stopAt, nullptr,
                                nullptr);
    }
    long long count(const Rows& rows) const { return rows.at(0).value("n", 0LL); }

    SqliteConnection m_connection{":memory:"};
    std::stop_source m_source;
};

// A read handed a stop token answers none, not rows, when the stop comes
// before it starts or while it steps; it leaves the connection as it was.
TEST_F(SqliteConnectionStopTest, AReadStopsBeforeItStartsOrWhileItSteps) {
    std::stop_source before;
    before.request_stop();
    EXPECT_EQ(m_connection.rawQuery("SELECT 1 AS n", {}, before.get_token()), std::nullopt);

    EXPECT_EQ(m_connection.rawQuery(counting, {rowsCounted}, m_source.get_token()), std::nullopt);
    EXPECT_TRUE(m_source.stop_requested());

    // A token whose stop is never asked for: the whole answer.
    std::stop_source latest;
    const std::optional<Rows> whole = m_connection.rawQuery("SELECT 7 AS n", {}, latest.get_token());
    ASSERT_TRUE(whole);
    EXPECT_EQ(count(*whole), 7);
}

// The stop belongs to that one read: with its stop still asked for, the
// statements after it (reads without a token, writes, a transaction) run to
// their end.
TEST_F(SqliteConnectionStopTest, NothingButTheStoppedReadIsStopped) {
    ASSERT_EQ(m_connection.rawQuery(counting, {rowsCounted}, m_source.get_token()), std::nullopt);
    ASSERT_TRUE(m_source.stop_requested());

    EXPECT_EQ(count(m_connection.rawQuery(counting, {rowsCounted})), rowsCounted);
    m_connection.execute("CREATE TABLE t (x INTEGER)");
    m_connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO t SELECT stop_at(i) FROM n",
                         {rowsCounted});
    m_connection.inTransaction(
        [](SqliteConnection& c) { c.execute("UPDATE t SET x = x + 1 WHERE stop_at(x) > 0"); },
        Durability::Normal);
    EXPECT_EQ(count(m_connection.rawQuery("SELECT count(*) AS n FROM t WHERE x > 1")), rowsCounted);
}

} // namespace
