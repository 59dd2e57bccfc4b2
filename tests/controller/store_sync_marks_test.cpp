#include "controller/store_sync_marks.h"

#include "recording_shell_events.h"
#include "store_choice_fixture.h"
#include "store_family.h"
#include "stored_orders.h"

#include "controller/sale_post_table_check.h"
#include "controller/sale_poster.h"
#include "controller/sell_controller.h"
#include "database/claim_gate.h"
#include "database/database.h"
#include "database/database_helper.h"
#include "database/mssql/sale_post_mssql.h"
#include "helpers/app_paths.h"
#include "state/non_sync/non_sync_page_state.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

namespace {

constexpr const char* kMarksSellPath = "/connector/api/sell";

unsigned marksFileMode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

class StoreSyncMarksTest : public StoreChoiceTest {
protected:
    std::string marksFile() const { return AppPaths::file("sale_posts.json"); }
    const char* family() const { return onSqlServer() ? "mssql:" : "sqlite:"; }
    const char* otherFamily() const { return onSqlServer() ? "sqlite:" : "mssql:"; }
};

// What an earlier version left in sale_posts.json is taken over into the
// chosen family's table at its first use, key and mark kept; the other
// family's entries stay until that family is used; the file stays the
// owner's alone.
TEST_P(StoreSyncMarksTest, TheFileIsTakenOverEntryByEntryIntoItsFamily) {
    const long long sent = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
    const long long waiting = storeOrder(orderSale(2, {orderLine(1, 101, 2, 10)}, 0));
    SalePostMarks file;
    file.put(family() + std::to_string(sent), {"key-sent", true, false, false});
    file.put(family() + std::to_string(waiting), {"key-waiting", false, false, false});
    file.put(otherFamily() + std::to_string(sent), {"key-other", true, false, false});

    StoreSyncMarks marks;
    const std::optional<SyncMarks::Row> row = runTask(marks.find(SaleRef{sent, {}}));
    EXPECT_EQ(row, (SyncMarks::Row{"key-sent", SyncMarks::State::unknown, false}));
    EXPECT_FALSE(file.find(family() + std::to_string(sent)));
    EXPECT_FALSE(file.find(family() + std::to_string(waiting)));
    EXPECT_TRUE(file.find(otherFamily() + std::to_string(sent))) << "not this family's";
    EXPECT_EQ(marksFileMode(marksFile()), 0600u);

    NonSyncPageState list({}, nullptr, {}, nullptr, &marks);
    runTask(list._fetchSells());
    runTask(list._syncAllOrders());
    const auto posts = m_fake.requestsTo(kMarksSellPath);
    ASSERT_EQ(posts.size(), 1u) << "the sent one is skipped";
    EXPECT_EQ(posts[0].header("Idempotency-Key"), "key-waiting");

    file.remove(otherFamily() + std::to_string(sent));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marksFile()))) << "removed once empty";
}

// A SQL Server database made before the table: the till keeps its marks in
// its own file as before, says so on the console and once to the cashier.
TEST_P(StoreSyncMarksTest, WithoutTheTableSqlServerMarksStayBesideTheStore) {
    if (!onSqlServer())
        GTEST_SKIP() << "the local store makes its table itself";
    standInSqlite(mssql().standIn(), "DROP TABLE sale_posts");
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    LogCapture log;
    EXPECT_FALSE(runTask(SalePostTableCheck::afterConnect(MSSQLConnection::instance())));
    EXPECT_FALSE(runTask(SalePostTableCheck::afterConnect(MSSQLConnection::instance())));
    ASSERT_EQ(shell.messages().size(), 1u) << "told once";
    EXPECT_EQ(shell.messages()[0].kind, MessageKind::warning);
    EXPECT_NE(
        shell.messages()[0].text.find("run sql/mssql_schema.sql again so that tills share what they send"),
        std::string::npos);
    EXPECT_TRUE(log.contains("run sql/mssql_schema.sql again"));
    ShellEvents::uninstall(&shell);

    const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
    StoreSyncMarks marks;
    m_fake.loseAnswers("POST", kMarksSellPath);
    NonSyncPageState list({}, nullptr, {}, nullptr, &marks);
    runTask(list._fetchSells());
    runTask(list._syncAllOrders());
    m_fake.clearScripts();
    const std::optional<SalePostMarks::Mark> mark = SalePostMarks().find("mssql:" + std::to_string(id));
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->sent);
    EXPECT_EQ(marksFileMode(marksFile()), 0600u);
    runTask(list._fetchSells());
    EXPECT_EQ(list.unknownSells().size(), 1u);
    runTask(list._syncAllOrders());
    EXPECT_EQ(m_fake.requestsTo(kMarksSellPath).size(), 1u) << "this till does not send it again";
}

// A SQL Server database without the table: a "sent" entry of this till's
// file left on a sale synchronised under an id (an end between the mark and
// the entry's removal) goes at the family's first use; the entry of a sale
// still waiting stays until its answer marks it, which takes the entry away.
TEST_P(StoreSyncMarksTest, WithoutTheTableASentEntryOfASynchronisedSaleGoes) {
    if (!onSqlServer())
        GTEST_SKIP() << "the local store makes its table itself";
    standInSqlite(mssql().standIn(), "DROP TABLE sale_posts");
    const long long synchronised = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0), 4242);
    const long long waiting = storeOrder(orderSale(2, {orderLine(1, 101, 2, 10)}, 0));
    SalePostMarks file;
    file.put(family() + std::to_string(synchronised), {"key-left", true, false, false});
    file.put(family() + std::to_string(waiting), {"key-waiting", true, false, false});

    StoreSyncMarks marks;
    EXPECT_EQ(runTask(marks.find(SaleRef{synchronised, {}})), std::nullopt);
    EXPECT_FALSE(file.find(family() + std::to_string(synchronised)));
    const SaleRef sale{waiting, {}};
    EXPECT_EQ(runTask(marks.find(sale)), (SyncMarks::Row{"key-waiting", SyncMarks::State::unknown, false}));

    EXPECT_TRUE(runTask(marks.markSynchronised(sale, 4243)));
    EXPECT_FALSE(file.find(family() + std::to_string(waiting)));
    EXPECT_EQ(runTask(SellController().getSells(waiting)).front().onlineSaleId, 4243);
}

// Two sales of one invoice number, the store choice changed after their
// references were made: each mark ("It is on the back office" with an id, a
// post's answer) reaches its own sale by its id in the store that holds it.
TEST_P(StoreSyncMarksTest, AMarkReachesItsSaleByIdInTheStoreThatHoldsIt) {
    const long long first = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
    const long long second = storeOrder(orderSale(2, {orderLine(1, 101, 2, 10)}, 0));
    runStatement("UPDATE sells SET invoice_no = 'W00001' WHERE id = ?", {second});
    const SaleRef firstRef{first, "W00001"};
    const SaleRef secondRef{second, "W00001"};
    StoreSyncMarks marks;
    runTask(marks.newSale(firstRef));
    runTask(marks.newSale(secondRef));
    if (onSqlServer())
        chooseLocal();
    else
        Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);

    EXPECT_TRUE(runTask(marks.settle(firstRef, 4242)));
    EXPECT_FALSE(runTask(marks.find(firstRef)));
    EXPECT_TRUE(runTask(marks.find(secondRef))) << "the other sale keeps its key";
    EXPECT_TRUE(runTask(marks.markSynchronised(secondRef, 4243)));
    EXPECT_FALSE(runTask(marks.find(secondRef)));
    chooseStore();
    const auto marked = [](long long id) {
        return runTask(SellController().getSells(id)).front().onlineSaleId;
    };
    EXPECT_EQ(marked(first), 4242);
    EXPECT_EQ(marked(second), 4243);
    EXPECT_TRUE(runTask(SellController().getSells(std::nullopt, std::nullopt, 0)).empty());
}

// A SQL Server database whose sale_posts table was made before its stamp
// column: the tills still share it (claims, keys, marks), the console says
// to run the script again, and the cashier is not troubled.
TEST_P(StoreSyncMarksTest, ATableWithoutTheStampIsStillShared) {
    if (!onSqlServer())
        GTEST_SKIP() << "the local store adds the column itself";
    standInSqlite(mssql().standIn(), "ALTER TABLE sale_posts DROP COLUMN sale_stamp");
    RecordingShellEvents shell;
    ShellEvents::install(&shell);
    LogCapture log;
    EXPECT_FALSE(runTask(SalePostTableCheck::afterConnect(MSSQLConnection::instance())));
    EXPECT_TRUE(log.contains("lacks its sale_stamp column: run sql/mssql_schema.sql again"));
    EXPECT_TRUE(shell.messages().empty());
    ShellEvents::uninstall(&shell);

    const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
    StoreSyncMarks marks;
    const SaleRef sale{id, {}};
    runTask(marks.newSale(sale));
    const SendClaim claim = runTask(marks.claim(sale, false));
    EXPECT_EQ(claim.result, SendClaim::Result::won);
    const Rows rows = storedRows("SELECT post_key, state FROM sale_posts");
    ASSERT_EQ(rows.size(), 1u) << "kept in the shared table";
    EXPECT_EQ(rows[0]["post_key"], claim.key);
    EXPECT_EQ(rows[0]["state"], 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marksFile()))) << "nothing in this till's file";
}

INSTANTIATE_STORE_KINDS(StoreSyncMarksTest);

namespace {

// Holds the store's thread in the `at`-th write of a sale's synchronised
// mark or of its row's drop (counted from 1) until released.
class StepHold {
public:
    explicit StepHold(int at) : m_at(at) {}

    // On the store's thread.
    void write() {
        std::unique_lock lock(m_mutex);
        if (++m_writes != m_at)
            return;
        m_reached = true;
        m_changed.wait(lock, [this] { return m_released; });
    }
    bool reached() {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    static bool isHeld(const std::string& sql) {
        return sql.rfind("UPDATE sells SET is_sync = 1", 0) == 0 ||
               sql.rfind("DELETE FROM sale_posts", 0) == 0;
    }
    static void sqliteFunction(sqlite3_context* context, int, sqlite3_value**) {
        static_cast<StepHold*>(sqlite3_user_data(context))->write();
        sqlite3_result_null(context);
    }

private:
    const int m_at;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_writes = 0;
    bool m_reached = false;
    bool m_released = false;
};

struct EndCase {
    const char* name;
    int held; // 1: the synchronised mark, 2: the row's drop
};
const EndCase endCases[] = {{"markHeld", 1}, {"dropHeld", 2}};

} // namespace

// An answered post's marks on one member of a store family, the program
// ending (nothing turns the loop any more) while one of their steps is held
// on the store's thread.
class SyncMarksEndTest : public StoreFamilyCaseTest<EndCase> {
protected:
    void TearDown() override {
        // The marking was left as the program's end leaves it; what it would
        // do next runs out now, while its marks live.
        if (m_marking)
            (void)runTask(std::move(*m_marking));
        StoreFamilyCaseTest<EndCase>::TearDown();
        m_marks.reset();
    }

    void installHold(const std::shared_ptr<StepHold>& hold) {
        if (!onSqlite()) {
            recorder().setBeforeCall([hold](const RecordedCall& call) {
                if (call.isStatement() && StepHold::isHeld(call.sql))
                    hold->write();
            });
            return;
        }
        runTask([](StepHold* held) -> QCoro::Task<int> {
            Database* db = co_await DatabaseHelper::instance().database();
            auto triggers = [held](SqliteConnection& c) {
                sqlite3_create_function(c.handle(), "hold_step", 0, SQLITE_UTF8, held,
                                        &StepHold::sqliteFunction, nullptr, nullptr);
                c.execute(
                    "CREATE TEMP TRIGGER hold_mark BEFORE UPDATE OF is_sync ON sells WHEN NEW.is_sync = 1 "
                    "BEGIN SELECT hold_step(); END");
                c.execute("CREATE TEMP TRIGGER hold_drop BEFORE DELETE ON sale_posts BEGIN SELECT "
                          "hold_step(); END");
                return 0;
            };
            co_return co_await db->run(std::move(triggers));
        }(hold.get()));
    }

    // The program has ended: the store's queued work done as its end does
    // it, then the store read as the next start reads it, without the loop.
    Rows afterTheEnd(const std::string& statement) {
        if (!onSqlite()) {
            connection().resetForTests();
            return sql(statement);
        }
        DatabaseHelper::instance().closeAllForTests();
        Rows rows;
        sqlite3* db = nullptr;
        const std::string path = supportDir() + "/" + DatabaseHelper::fileName;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* read = nullptr;
            if (sqlite3_prepare_v2(db, statement.c_str(), -1, &read, nullptr) == SQLITE_OK)
                while (sqlite3_step(read) == SQLITE_ROW) {
                    Json row = Json::object();
                    for (int i = 0; i < sqlite3_column_count(read); ++i)
                        row[sqlite3_column_name(read, i)] = sqlite3_column_type(read, i) == SQLITE_NULL
                                                                ? Json()
                                                                : Json(sqlite3_column_int64(read, i));
                    rows.push_back(row);
                }
            sqlite3_finalize(read);
        }
        sqlite3_close(db);
        return rows;
    }

    std::unique_ptr<StoreSyncMarks> m_marks;
    std::optional<QCoro::Task<bool>> m_marking;
};

// Whichever step the end comes in, the sale is either synchronised under
// the answer's id with no "sent" row, or not synchronised with its row.
TEST_P(SyncMarksEndTest, AnAnsweredPostEndedBetweenItsMarksLeavesThemWhole) {
    runStatement("INSERT INTO sells (invoice_no, is_suspend, is_sync, status, created_at) VALUES "
                 "('W00001', 0, 0, 'final', '2026-03-01 09:00:00')");
    const long long id = storedRows("SELECT MAX(id) AS id FROM sells").at(0)["id"].get<long long>();
    m_marks = onSqlite() ? std::make_unique<StoreSyncMarks>()
                         : std::make_unique<StoreSyncMarks>(SalePostMarks(), connection());
    const SaleRef sale{id, "W00001", !onSqlite()};
    runTask(m_marks->newSale(sale));
    ASSERT_EQ(runTask(m_marks->claim(sale, false)).result, SendClaim::Result::won);
    ASSERT_TRUE(ClaimGate::shared().takeOver(sale.entry()));
    auto hold = std::make_shared<StepHold>(testCase().held);
    installHold(hold);

    // The answer came with the server's id: the marks begin.
    m_marking.emplace(m_marks->markSynchronised(sale, 777));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->reached(); }, 5000)) << "the step was never held";
    // The loop ends here; the held step then goes on.
    hold->release();

    const Rows sells =
        afterTheEnd("SELECT is_sync, online_sale_id FROM sells WHERE id = " + std::to_string(id));
    const Rows posts = afterTheEnd("SELECT state FROM sale_posts WHERE sell_id = " + std::to_string(id));
    ASSERT_EQ(sells.size(), 1u);
    const bool synchronised = sells[0]["is_sync"] == 1;
    if (synchronised) {
        EXPECT_EQ(sells[0]["online_sale_id"], 777);
        EXPECT_TRUE(posts.empty()) << "a synchronised sale kept its \"sent\" row";
    } else {
        ASSERT_EQ(posts.size(), 1u) << "a sale neither synchronised nor marked sent";
        EXPECT_EQ(posts[0]["state"], 1);
    }
}

INSTANTIATE_STORE_FAMILY_CASES_ON_STAND_IN(SyncMarksEndTest, endCases);
