#include "database/mssql/sale_post_mssql.h"
#include "database/mssql/sell_mssql.h"
#include "database/sqlite/sale_post_sqlite.h"
#include "database/sqlite/sell_sqlite.h"
#include "store_family.h"

#include <memory>

// The sale posts both store families keep: one claim per sale, its one key,
// and the refusals of a sale that is no longer waiting. The race of two tills
// is in tests/controller/two_tills_test.cpp, as two processes.
class SalePostStoreTest : public StoreFamilyTest {
protected:
    using State = SalePostStore::State;
    using Row = SalePostStore::Row;

    void SetUp() override {
        StoreFamilyTest::SetUp();
        if (IsSkipped())
            return; // no server: there is no connection to bind
        if (onSqlite())
            m_posts = std::make_unique<SalePostSqlite>();
        else
            m_posts = std::make_unique<SalePostMSSQL>(connection());
    }
    // An unsynchronised sale (or a synchronised one); its id.
    long long sale(long long isSync = 0) {
        if (!onSqlite())
            return sql("INSERT INTO sells (invoice_no, is_suspend, is_sync, status) OUTPUT INSERTED.id "
                       "VALUES "
                       "(N'W00001', 0, ?, N'final')",
                       {isSync})
                .at(0)["id"]
                .get<long long>();
        runStatement(
            "INSERT INTO sells (invoice_no, is_suspend, is_sync, status) VALUES ('W00001', 0, ?, 'final')",
            {isSync});
        return storedRows("SELECT max(id) AS id FROM sells")[0]["id"].get<long long>();
    }
    long long isSyncOf(long long id) {
        return storedRows("SELECT is_sync FROM sells WHERE id = ?", {id}).at(0)["is_sync"].get<long long>();
    }
    std::optional<Row> row(long long id) { return runTask(m_posts->find(id)); }
    bool claim(long long id, bool anyway = false) {
        return runTask(m_posts->claim(id, "made-at-claim", anyway));
    }

    std::unique_ptr<SalePostStore> m_posts;
};

TEST_P(SalePostStoreTest, OneClaimAtATimeUnderTheSalesOneKey) {
    const long long id = sale();
    runTask(m_posts->start(id, "key-1"));
    EXPECT_EQ(row(id), (Row{"key-1", State::free, false}));

    EXPECT_TRUE(claim(id));
    EXPECT_EQ(row(id), (Row{"key-1", State::unknown, false}));
    EXPECT_FALSE(claim(id)) << "held: answer unknown";
    EXPECT_TRUE(claim(id, true)) << "the cashier said to send it anyway";

    runTask(m_posts->noteTaken(id));
    EXPECT_EQ(row(id), (Row{"key-1", State::unknown, true}));
    runTask(m_posts->release(id));
    EXPECT_EQ(row(id), (Row{"key-1", State::free, true})) << "a refusal keeps the key";
    EXPECT_TRUE(claim(id));
    EXPECT_EQ(row(id)->key, "key-1");

    runTask(m_posts->drop(id));
    EXPECT_EQ(row(id), std::nullopt);
    EXPECT_TRUE(claim(id)) << "a sale without a row gets one, claimed";
    EXPECT_EQ(row(id), (Row{"made-at-claim", State::unknown, false}));

    // A claim made the moment the sale was stored stays; a free row an
    // earlier sale of a reused id left is replaced.
    runTask(m_posts->start(id, "key-2"));
    EXPECT_EQ(row(id), (Row{"made-at-claim", State::unknown, false}));
    runTask(m_posts->release(id));
    runTask(m_posts->start(id, "key-2"));
    EXPECT_EQ(row(id), (Row{"key-2", State::free, false}));
}

TEST_P(SalePostStoreTest, NoClaimForASaleThatIsNoLongerWaiting) {
    const long long synced = sale(1);
    EXPECT_FALSE(claim(synced));
    EXPECT_FALSE(claim(synced, true));
    EXPECT_EQ(row(synced), std::nullopt) << "no row made for it";

    const long long deleted = sale();
    runTask(m_posts->start(deleted, "key-d"));
    runStatement("UPDATE sells SET deleted_at = ? WHERE id = ?", {"2026-03-01 10:00:00", deleted});
    EXPECT_FALSE(claim(deleted, true));
    EXPECT_EQ(row(deleted)->state, State::free);

    EXPECT_FALSE(claim(999)) << "no such sale";
}

// "It is on the back office" without the id: synchronised, and never claimed
// again, not even after an edit made it unsynchronised.
TEST_P(SalePostStoreTest, ASettledSaleIsNeverClaimedAgain) {
    const long long id = sale();
    runTask(m_posts->start(id, "key-s"));
    ASSERT_TRUE(claim(id));
    runTask(m_posts->settle(id, "unused"));
    EXPECT_EQ(isSyncOf(id), 1);
    EXPECT_EQ(row(id), (Row{"key-s", State::settled, false}));

    runStatement("UPDATE sells SET is_sync = 0 WHERE id = ?", {id});
    EXPECT_FALSE(claim(id, true));

    const long long fresh = sale();
    runTask(m_posts->settle(fresh, "key-new"));
    EXPECT_EQ(row(fresh), (Row{"key-new", State::settled, false}));
}

// What an earlier version's file held is kept, without overwriting what the
// table already knows; a sent mark still takes a free row's place.
TEST_P(SalePostStoreTest, AdoptedMarksKeepTheTablesKey) {
    const long long id = sale();
    runTask(m_posts->adopt(id, Row{"file-key", State::unknown, false}));
    EXPECT_EQ(row(id), (Row{"file-key", State::unknown, false}));
    EXPECT_FALSE(claim(id));

    const long long other = sale();
    runTask(m_posts->start(other, "table-key"));
    runTask(m_posts->adopt(other, Row{"file-key", State::unknown, false}));
    EXPECT_EQ(row(other), (Row{"table-key", State::unknown, false}));
}

INSTANTIATE_STORE_FAMILIES(SalePostStoreTest);
