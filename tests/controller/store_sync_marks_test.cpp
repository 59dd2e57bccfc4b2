#include "controller/store_sync_marks.h"

#include "recording_shell_events.h"
#include "store_choice_fixture.h"
#include "stored_orders.h"

#include "controller/sale_post_table_check.h"
#include "controller/sale_poster.h"
#include "controller/sell_controller.h"
#include "database/mssql/sale_post_mssql.h"
#include "helpers/app_paths.h"
#include "state/non_sync/non_sync_page_state.h"

#include <QFile>

#include <sys/stat.h>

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
