#include "controller/store_sync_marks.h"

#include "recording_shell_events.h"
#include "sale_fixture.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <set>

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

    // The marks' homes a family is tried with: its table, and on SQL Server
    // also this till's file (a database made before the table).
    std::vector<bool> withTableCases() const {
        return onSqlServer() ? std::vector<bool>{true, false} : std::vector<bool>{true};
    }
    void dropTheTableUnless(bool withTable) {
        if (!withTable)
            standInSqlite(mssql().standIn(), "DROP TABLE IF EXISTS sale_posts");
    }
    // The posts of one invoice that reached the back office.
    std::vector<RecordedRequest> postsOf(const std::string& invoiceNo) const {
        std::vector<RecordedRequest> posts;
        for (const RecordedRequest& r : m_fake.requestsTo(kMarksSellPath))
            if (r.json()["sells"].value("invoice_no", std::string()) == invoiceNo)
                posts.push_back(r);
        return posts;
    }
    // The damaged files kept beside the marks file.
    QStringList keptFiles() const {
        const QFileInfo marks(QString::fromStdString(marksFile()));
        return marks.dir().entryList({marks.fileName() + ".damaged-*"}, QDir::Files);
    }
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

// An earlier version's marks file names a sale id the store does not hold:
// the entry goes at the family's first use, named on the console, and the
// sale stored later under that id takes none of it: it is listed as waiting
// and Sync All sends it once, under its own key. Another till's claim made
// right after the insert still stays.
TEST_P(StoreSyncMarksTest, AMarkForASaleTheStoreDoesNotHoldIsNoNewSalesOwn) {
    for (const bool withTable : withTableCases()) {
        SCOPED_TRACE(withTable ? "in the table" : "in the file");
        dropTheTableUnless(withTable);
        StoreSyncMarks marks;
        const SaleRef before = storeWaitingSale(10, &marks);
        const std::string missing = family() + std::to_string(before.sellId + 1);
        SalePostMarks().put(missing, {"key-of-no-sale", true, false, false});

        // Another first use: a till started anew.
        StoreSyncMarks started;
        LogCapture log;
        EXPECT_TRUE(runTask(started.find(before))) << "the held sale's mark stays";
        EXPECT_TRUE(log.contains(missing + " (sent, answer unknown)")) << log.all();
        EXPECT_FALSE(SalePostMarks().find(missing));

        const SaleRef later = storeWaitingSale(11, &started);
        ASSERT_EQ(later.sellId, before.sellId + 1);
        NonSyncPageState list({}, nullptr, {}, nullptr, &started);
        runTask(list._fetchSells());
        EXPECT_TRUE(list.unknownSells().empty());
        runTask(list._syncAllOrders());
        const std::vector<RecordedRequest> posts = postsOf(later.invoiceNo);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_NE(posts[0].header("Idempotency-Key"), "key-of-no-sale");
        EXPECT_TRUE(list.sells().empty());

        if (!withTable)
            continue; // no other till shares this till's file
        // The other till claims the sale between its insert and this till's
        // start: its claim, and its key, stay.
        const long long claimed = storeOrder(orderSale(2, {orderLine(1, 101, 3, 10)}, 0));
        const SaleRef sale{claimed, runTask(SellController().findSell(claimed))->invoiceNo};
        StoreSyncMarks otherTill(SalePostMarks(supportDir() + "/other-till-marks.json"));
        const SendClaim claim = runTask(otherTill.claim(sale, false));
        ASSERT_EQ(claim.result, SendClaim::Result::won);
        runTask(started.newSale(sale));
        EXPECT_EQ(runTask(started.find(sale)), (SyncMarks::Row{claim.key, SyncMarks::State::unknown, false}));
    }
}

// A marks file that does not read: the sales waiting when it is found, whose
// marks it may have held, are all held back as "answer unknown" (one it had
// marked "sent" is not sent again unasked), Sync All's line counts the very
// sales the list shows, and a sale stored after is sent as usual, once. The
// damaged file is kept as it was, beside it, the owner's alone.
TEST_P(StoreSyncMarksTest, ADamagedMarksFileHoldsBackTheSalesWaitingWhenItIsFound) {
    const QByteArray damaged = "{\"sqlite:1\": {\"key\": \"k\", \"sent\": tr";
    for (const bool withTable : withTableCases()) {
        SCOPED_TRACE(withTable ? "with the table" : "without the table");
        dropTheTableUnless(withTable);
        m_fake.clearRequests();
        const long long sentBefore = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
        const long long waiting = storeOrder(orderSale(2, {orderLine(1, 101, 2, 10)}, 0));
        {
            QFile file(QString::fromStdString(marksFile()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }

        RecordingShellEvents shell;
        ShellEvents::install(&shell);
        StoreSyncMarks marks;
        NonSyncPageState list({}, nullptr, {}, nullptr, &marks);
        runTask(list._fetchSells());
        std::set<long long> unknown;
        for (const SellModel& sell : list.unknownSells())
            unknown.insert(*sell.id);
        EXPECT_EQ(unknown, (std::set<long long>{sentBefore, waiting}));
        runTask(list._syncAllOrders());
        EXPECT_TRUE(m_fake.requestsTo(kMarksSellPath).empty()) << "nothing sent without a question";
        ASSERT_FALSE(shell.messages().empty());
        EXPECT_NE(shell.messages().back().text.find("0 sent, 0 failed, 2 skipped as \"answer unknown\""),
                  std::string::npos)
            << shell.messages().back().text;
        EXPECT_EQ(list.unknownSells().size(), 2u) << "the list shows what was skipped";
        ShellEvents::uninstall(&shell);

        const SaleRef later = storeWaitingSale(12, &marks);
        runTask(list._fetchSells());
        runTask(list._syncAllOrders());
        EXPECT_EQ(postsOf(later.invoiceNo).size(), 1u) << "a sale stored after is sent";
        EXPECT_EQ(m_fake.requestsTo(kMarksSellPath).size(), 1u);
        EXPECT_EQ(list.unknownSells().size(), 2u);

        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        const std::string keptPath = QFileInfo(QString::fromStdString(marksFile())).dir().filePath(kept[0]).toStdString();
        QFile keptFile(QString::fromStdString(keptPath));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), damaged) << "kept as it was";
        EXPECT_EQ(marksFileMode(keptPath), 0600u);
        QFile::remove(QString::fromStdString(keptPath));
        // The sales held back are settled before the next round.
        for (const long long id : {sentBefore, waiting})
            EXPECT_TRUE(runTask(marks.settle(SaleRef{id, {}}, std::nullopt)));
    }
}

// The cashier is told once, on the unsynchronised sales' page, which file was
// damaged, where it is kept, how many sales it left "answer unknown" and
// what to do with them; the console says it once too.
TEST_P(StoreSyncMarksTest, ADamagedMarksFileIsToldOnceOnTheUnsynchronisedSalesPage) {
    for (const bool withTable : withTableCases()) {
        SCOPED_TRACE(withTable ? "with the table" : "without the table");
        dropTheTableUnless(withTable);
        StoreSyncMarks::resetSharedForTests();
        const long long first = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
        const long long second = storeOrder(orderSale(2, {orderLine(1, 101, 2, 10)}, 0));
        {
            QFile file(QString::fromStdString(marksFile()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not marks");
        }
        LogCapture log;
        NonSyncPageState page;
        runTask(page._fetchSells());
        const QStringList kept = keptFiles();
        ASSERT_EQ(kept.size(), 1);
        const std::string keptPath = QFileInfo(QString::fromStdString(marksFile())).dir().filePath(kept[0]).toStdString();
        EXPECT_EQ(page.marksNotice(), StoreSyncMarks::damagedFileText(marksFile(), keptPath, 2));
        for (const char* words : {"was damaged", "2 sales", "\"answer unknown\"", "Check each there",
                                  "\"It is on the back office\"", "send it anyway"})
            EXPECT_NE(page.marksNotice().find(words), std::string::npos) << words;
        EXPECT_NE(page.marksNotice().find(keptPath), std::string::npos);
        runTask(page._fetchSells());
        EXPECT_FALSE(page.marksNotice().empty()) << "kept while the page lives";

        NonSyncPageState reopened;
        runTask(reopened._fetchSells());
        EXPECT_TRUE(reopened.marksNotice().empty()) << "told once";
        size_t said = 0;
        for (const std::string& line : log.lines())
            said += line.find("was damaged") != std::string::npos;
        EXPECT_EQ(said, 1u);
        EXPECT_EQ(log.all().find("not yet"), std::string::npos) << "no retry at each use";

        QFile::remove(QString::fromStdString(keptPath));
        for (const long long id : {first, second})
            EXPECT_TRUE(runTask(StoreSyncMarks::shared().settle(SaleRef{id, {}}, std::nullopt)));
    }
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
