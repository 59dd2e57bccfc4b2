/*
 * Tests the connection itself: its answers, its errors, reconnecting, and the order in which work
 * reaches a session. The fixture's connection is already logged in and goes through a recording
 * driver, so a test can see which session ran a statement and in what order calls came. A login
 * may run beside the statements, and a new session takes over only after it succeeded. A
 * transaction keeps its calls together as one job.
 */
#include "database/mssql/mssql_connection.h"
#include "mssql_test.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using Kind = RecordedCall::Kind;

class MSSQLConnectionTest : public MSSQLTest {};

TEST_F(MSSQLConnectionTest, ANewConnectionIsNotConnectedAndRunsNothing) {
    // It has a driver but connect was never called, so a driver alone must not count as connected.
    MSSQLConnection fresh(std::make_shared<RecordingMSSQLDriver>(std::shared_ptr<MSSQLDriver>()));
    EXPECT_FALSE(fresh.isConnected());
    // Caught by hand because the text is checked as well as the type; FAIL ends the test if
    // nothing was thrown.
    try {
        runTask(fresh.query("SELECT * FROM sells"));
        FAIL() << "no error";
    } catch (const MSSQLError& e) {
        EXPECT_STREQ(e.what(), "Not connected to the database.");
    }
}

TEST_F(MSSQLConnectionTest, QueryAnswersJsonTextOrEmptyAndStatementAnswersACount) {
    EXPECT_TRUE(connection().isConnected());
    // The four values fill the placeholders in order and make two rows. The count is worded by
    // number: "2 rows" here, "1 row" in the slow login test.
    EXPECT_EQ(runTask(connection().statement("INSERT INTO brands (id, name) VALUES (?, ?), (?, ?)",
                                             {1, "O'Brien", 2, "قهوة"})),
              "Success: 2 rows affected");
    EXPECT_EQ(runTask(connection().query("SELECT id, name FROM brands ORDER BY id")),
              R"([{"id":1,"name":"O'Brien"},{"id":2,"name":"قهوة"}])");
    // No match gives the empty text, not "[]", so callers must look for that before parsing.
    EXPECT_EQ(runTask(connection().query("SELECT id FROM brands WHERE id = ?", {3})), "");
    // The values travelled bound, never inside the text.
    for (const auto& call : recorder().statements())
        EXPECT_EQ(call.sql.find("O'Brien"), std::string::npos);
}

TEST_F(MSSQLConnectionTest, StatementErrorsArriveWithTheCleanedServerText) {
    runTask(connection().statement("INSERT INTO brands (id) VALUES (?)", {1}));
    try {
        runTask(connection().statement("INSERT INTO brands (id) VALUES (?)", {1}));
        FAIL() << "no error";
    } catch (const MSSQLError& e) {
        EXPECT_EQ(e.nativeError(), MSSQLError::duplicateKey);
        // rfind with position 0 gives 0 only when the text begins with these words, which shows
        // that no driver prefix is left before them.
        EXPECT_EQ(std::string(e.what()).rfind("Violation of PRIMARY KEY constraint", 0), 0u) << e.what();
    }
}

TEST_F(MSSQLConnectionTest, AFailedReconnectKeepsTheWorkingSessionAndFlag) {
    // Logins fail from here until the setting is cleared with nullopt further down.
    standIn()->failLogins(MSSQLStandIn::loginFailed("wrong"));
    try {
        runTask(connection().connect("10.0.0.9,1433", "pos", "wrong", "bad", "30"));
        FAIL() << "no error";
    } catch (const MSSQLError& e) {
        EXPECT_STREQ(e.what(), "Login failed for user 'wrong'.");
    }
    EXPECT_TRUE(connection().isConnected());
    runTask(connection().statement("INSERT INTO brands (id) VALUES (?)", {1}));
    // Still session 1: the refused login must not replace or close the session in use.
    EXPECT_EQ(recorder().statements().back().session, 1);

    standIn()->failLogins(std::nullopt);
    EXPECT_TRUE(runTask(connection().connect("10.0.0.9,1433", "pos", "right", "good", "30")));
    runTask(connection().query("SELECT * FROM brands"));
    // The successful login brought session 2, and statements move over to it.
    EXPECT_EQ(recorder().statements().back().session, 2);
}

TEST_F(MSSQLConnectionTest, ATransactionIsOneJobAndRollsBackWhenItThrows) {
    // The first insert works and the second throws, so an empty table afterwards proves that the
    // first was undone.
    auto failing = [](MSSQLSession& s) {
        s.execute("INSERT INTO brands (id) VALUES (?)", {1});
        s.execute("INSERT INTO brands (id) VALUES (?)", {1}); // duplicate key
    };
    // The connection and the work are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while captures would die with the temporary lambda.
    EXPECT_THROW(runTask([](MSSQLConnection* c, decltype(failing) work) -> QCoro::Task<void> {
                     co_await c->transaction(work);
                 }(&connection(), failing)),
                 MSSQLError);
    EXPECT_TRUE(sql("SELECT * FROM brands").empty());

    // Drops the calls of the failed transaction, so the list compared below holds only what
    // follows.
    recorder().clear();
    auto twoInserts = [](MSSQLSession& s) {
        s.execute("INSERT INTO brands (id) VALUES (?)", {1});
        s.execute("INSERT INTO brands (id) VALUES (?)", {2});
        return 2;
    };
    // Both started before either is awaited: the query must not fall between
    // the transaction's statements.
    auto runTransaction = [](MSSQLConnection* c, decltype(twoInserts) work) -> QCoro::Task<int> {
        co_return co_await c->transaction(work);
    };
    auto runQuery = [](MSSQLConnection* c) -> QCoro::Task<std::string> {
        co_return co_await c->query("SELECT COUNT(*) AS n FROM brands");
    };
    // Takes both tasks by value so that they live in this coroutine's frame until they are
    // awaited.
    auto both = [](QCoro::Task<int> transaction, QCoro::Task<std::string> other) -> QCoro::Task<std::string> {
        co_await std::move(transaction);
        co_return co_await std::move(other);
    };
    auto transaction = runTransaction(&connection(), twoInserts);
    auto query = runQuery(&connection());
    // The count is 2 because the query ran after the commit.
    EXPECT_EQ(runTask(both(std::move(transaction), std::move(query))), R"([{"n":2}])");
    std::vector<Kind> kinds;
    for (const auto& call : recorder().calls())
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::Begin, Kind::Execute, Kind::Execute, Kind::Commit, Kind::Query}));
}

// A driver whose logins wait until the test lets them through.
class GatedDriver : public MSSQLDriver {
public:
    // Wraps the driver that does the real opening; only the waiting is added.
    explicit GatedDriver(std::shared_ptr<MSSQLDriver> inner) : m_inner(std::move(inner)) {}
    // Blocks the calling thread until release. If logins shared a thread with the statements, the
    // test's statement would wait behind this one and never finish.
    std::unique_ptr<MSSQLSession> open(const MSSQLLogin& login) override {
        m_gate.wait();
        return m_inner->open(login);
    }
    // May be called once: a promise throws when its value is set again.
    void release() { m_open.set_value(); }

private:
    std::shared_ptr<MSSQLDriver> m_inner;
    std::promise<void> m_open;
    // Declared after m_open, which it is made from, as members are initialised in that order. It
    // is shared so that more than one login can wait on it.
    std::shared_future<void> m_gate = m_open.get_future().share();
};

TEST_F(MSSQLConnectionTest, ASlowLoginHoldsUpNoStatement) {
    // The recorder belongs to the fixture, so the pointer gets a deleter that does nothing.
    auto gated =
        std::make_shared<GatedDriver>(std::shared_ptr<MSSQLDriver>(&recorder(), [](MSSQLDriver*) {}));
    connection().setDriver(gated);
    bool reconnected = false;
    // The coroutine starts when it is called and stops at the waiting login. It writes through a
    // pointer to a local, so it has to be finished before the test returns.
    auto reconnect = [](MSSQLConnection* c, bool* done) -> QCoro::Task<void> {
        co_await c->connect("10.0.0.9,1433", "pos", "u", "p", "30");
        *done = true;
    }(&connection(), &reconnected);
    // The login is waiting; statements still run on the session in place.
    EXPECT_EQ(runTask(connection().statement("INSERT INTO brands (id) VALUES (?)", {1})),
              "Success: 1 row affected");
    // Shows that the statement was answered while the login was still waiting.
    EXPECT_FALSE(reconnected);
    // Must come before the task is run to its end, or both would wait for ever.
    gated->release();
    runTask(std::move(reconnect));
    EXPECT_TRUE(reconnected);
}

} // namespace
