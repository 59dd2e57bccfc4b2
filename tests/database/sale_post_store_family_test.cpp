#include "database/mssql/sale_post_mssql.h"
#include "database/mssql/sell_mssql.h"
#include "database/sqlite/sale_post_sqlite.h"
#include "database/sqlite/sell_sqlite.h"
#include "database/sale_post_table.h"
#include "store_family.h"

#include <memory>

// The sale posts both store families keep: one claim per sale, its one key,
// and the refusals of a sale that is no longer waiting. The race of two tills
// is in tests/controller/two_tills_test.cpp, as two processes.
class SalePostStoreTest : public StoreFamilyTest {
protected:
    static constexpr const char* kFirstSaleTime = "2026-03-01 09:00:00";
    static constexpr const char* kLaterSaleTime = "2026-03-02 11:30:00";

    using State = SalePostStore::State;
    using Row = SalePostStore::Row;

    void SetUp() override {
        StoreFamilyTest::SetUp();
        if (IsSkipped())
            return; // no server: there is no connection to bind
        m_posts = newStore();
    }
    // An unsynchronised sale (or a synchronised one); its id.
    long long sale(long long isSync = 0) {
        if (!onSqlite())
            return sql("INSERT INTO sells (invoice_no, is_suspend, is_sync, status, created_at) OUTPUT "
                       "INSERTED.id VALUES (N'W00001', 0, ?, N'final', ?)",
                       {isSync, kFirstSaleTime})
                .at(0)["id"]
                .get<long long>();
        runStatement("INSERT INTO sells (invoice_no, is_suspend, is_sync, status, created_at) VALUES "
                     "('W00001', 0, ?, 'final', ?)",
                     {isSync, kFirstSaleTime});
        return storedRows("SELECT max(id) AS id FROM sells")[0]["id"].get<long long>();
    }
    // The sale's id given to a new sale, as after "Delete Sales": the same
    // id, another creation time, waiting again.
    void reuseId(long long id) {
        runStatement("UPDATE sells SET created_at = ?, is_sync = 0 WHERE id = ?", {kLaterSaleTime, id});
    }
    long long isSyncOf(long long id) {
        return storedRows("SELECT is_sync FROM sells WHERE id = ?", {id}).at(0)["is_sync"].get<long long>();
    }
    std::optional<Row> row(long long id) { return runTask(m_posts->find(id)); }
    // Another store of the member, on the same database.
    std::unique_ptr<SalePostStore> newStore() {
        if (onSqlite())
            return std::make_unique<SalePostSqlite>();
        return std::make_unique<SalePostMSSQL>(connection());
    }
    // Under the row's key as read before, or a new one, as the marks claim.
    bool claim(long long id, bool anyway = false) {
        const std::optional<Row> before = row(id);
        return runTask(m_posts->claim(id, before ? before->key : "made-at-claim", anyway));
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

    // Another till claimed the sale the moment it was stored: its claim
    // stays, and so does its key once its post was refused, so the sale
    // keeps one key.
    runTask(m_posts->start(id, "key-2"));
    EXPECT_EQ(row(id), (Row{"made-at-claim", State::unknown, false}));
    runTask(m_posts->release(id));
    runTask(m_posts->start(id, "key-2"));
    EXPECT_EQ(row(id), (Row{"made-at-claim", State::free, false}));
}

// A row an earlier sale of the same id left (a store emptied by "Delete
// Sales") is none of the new sale's, whatever its state: it is not found, a
// start replaces it, and a claim in the moment before the start does not
// send the new sale under the earlier sale's key.
TEST_P(SalePostStoreTest, ARowAnEarlierSaleOfTheIdLeftGoesWhateverItsState) {
    struct Case {
        const char* name;
        State left;
        bool claimFirst; // the other till claims before this till's start
    };
    const Case cases[] = {{"free", State::free, false},
                          {"unknown", State::unknown, false},
                          {"settled", State::settled, false},
                          {"free, claimed first", State::free, true},
                          {"unknown, claimed first", State::unknown, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long id = sale();
        runTask(m_posts->start(id, "earlier-key"));
        if (c.left == State::unknown) {
            ASSERT_TRUE(claim(id));
        }
        if (c.left == State::settled)
            runTask(m_posts->settle(id, "unused"));
        ASSERT_EQ(row(id), (Row{"earlier-key", c.left, false}));

        reuseId(id);
        EXPECT_EQ(row(id), std::nullopt) << "the earlier sale's row is none of this sale's";
        if (c.claimFirst) {
            ASSERT_TRUE(claim(id));
            EXPECT_EQ(row(id), (Row{"made-at-claim", State::unknown, false}));
            runTask(m_posts->start(id, "new-key"));
            EXPECT_EQ(row(id), (Row{"made-at-claim", State::unknown, false})) << "the claim stays";
        } else {
            runTask(m_posts->start(id, "new-key"));
            EXPECT_EQ(row(id), (Row{"new-key", State::free, false}));
            EXPECT_TRUE(claim(id));
            EXPECT_EQ(row(id)->key, "new-key");
        }
    }
}

// A row without a stamp (an earlier version's, or a mark taken over for an
// id before a sale had it) is found for the sale that has its id, but a new
// sale takes none of it, whatever its state: it starts free under its own
// key.
TEST_P(SalePostStoreTest, ANewSaleTakesNoRowWithoutAStamp) {
    for (const State left : {State::free, State::unknown, State::settled}) {
        SCOPED_TRACE(static_cast<int>(left));
        const long long id = sale();
        runStatement("INSERT INTO sale_posts (sell_id, post_key, state, taken) VALUES (?, ?, ?, 0)",
                     {id, "unstamped", static_cast<int>(left)});
        EXPECT_EQ(row(id), (Row{"unstamped", left, false}));
        runTask(m_posts->start(id, "new-key"));
        EXPECT_EQ(row(id), (Row{"new-key", State::free, false}));
    }
}

// A claim holds only under the key it read: a row remade in between (a start,
// another till's first claim) is not taken under the old key, and the row is
// left as it is.
TEST_P(SalePostStoreTest, AClaimUnderAKeyTheRowNoLongerHasIsRefused) {
    const long long id = sale();
    runTask(m_posts->start(id, "key-now"));
    EXPECT_FALSE(runTask(m_posts->claim(id, "key-read-before", false)));
    EXPECT_FALSE(runTask(m_posts->claim(id, "key-read-before", true)));
    EXPECT_EQ(row(id), (Row{"key-now", State::free, false}));
    EXPECT_TRUE(runTask(m_posts->claim(id, "key-now", false)));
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
// table already knows; a sent mark still takes a free row's place. It is kept
// under its sale's stamp, so it is that sale's own; a mark for an id the
// store does not hold is not kept, and the sale stored later under the id
// starts free.
TEST_P(SalePostStoreTest, AdoptedMarksKeepTheTablesKeyAndNeedTheirSale) {
    const long long id = sale();
    EXPECT_TRUE(runTask(m_posts->adopt(id, Row{"file-key", State::unknown, false})));
    EXPECT_EQ(row(id), (Row{"file-key", State::unknown, false}));
    EXPECT_FALSE(claim(id));
    runTask(m_posts->start(id, "key-of-a-start"));
    EXPECT_EQ(row(id), (Row{"file-key", State::unknown, false})) << "stamped: the sale's own";

    const long long other = sale();
    runTask(m_posts->start(other, "table-key"));
    EXPECT_TRUE(runTask(m_posts->adopt(other, Row{"file-key", State::unknown, false})));
    EXPECT_EQ(row(other), (Row{"table-key", State::unknown, false}));

    const long long missing = other + 1;
    EXPECT_FALSE(runTask(m_posts->adopt(missing, Row{"file-key", State::unknown, false})));
    EXPECT_EQ(sale(), missing) << "the next sale takes the id";
    EXPECT_EQ(row(missing), std::nullopt);
    runTask(m_posts->start(missing, "its-own-key"));
    EXPECT_TRUE(claim(missing));
    EXPECT_EQ(row(missing)->key, "its-own-key");
}

// A damaged marks file's sales: every sale waiting to be sent without a row
// of its own is marked "sent, answer unknown", each under a key of its own;
// rows already there, synchronised and deleted sales are left as they are.
TEST_P(SalePostStoreTest, HoldingTheUnmarkedMarksOnlyWaitingSalesWithoutARow) {
    auto* table = dynamic_cast<SalePostTable*>(m_posts.get());
    ASSERT_NE(table, nullptr);
    const long long unmarked = sale();
    const long long alsoUnmarked = sale();
    const long long free = sale();
    runTask(m_posts->start(free, "key-free"));
    const long long earlierSalesRow = sale();
    runTask(m_posts->start(earlierSalesRow, "key-earlier"));
    reuseId(earlierSalesRow);
    const long long synchronised = sale(1);
    const long long deleted = sale();
    runStatement("UPDATE sells SET deleted_at = ? WHERE id = ?", {"2026-03-01 10:00:00", deleted});

    int keys = 0;
    EXPECT_EQ(runTask(table->holdUnmarked([&keys] { return "held-" + std::to_string(++keys); })), 3);
    for (const long long id : {unmarked, alsoUnmarked, earlierSalesRow}) {
        ASSERT_TRUE(row(id)) << id;
        EXPECT_EQ(row(id)->state, State::unknown) << id;
        EXPECT_EQ(row(id)->key.rfind("held-", 0), 0u) << id;
    }
    EXPECT_NE(row(unmarked)->key, row(alsoUnmarked)->key);
    EXPECT_EQ(row(free), (Row{"key-free", State::free, false}));
    EXPECT_EQ(row(synchronised), std::nullopt);
    EXPECT_EQ(row(deleted), std::nullopt);
    EXPECT_EQ(runTask(table->holdUnmarked([] { return std::string("again"); })), 0) << "nothing left";
}

// The program's end closes the claim gate: a claim written whose post never
// resumed to take it over is given back on the store's thread (behind what
// is queued there), one taken over stays for its post to answer for, and no
// claim is written after (the write rolls back). The post that resumes late
// learns that its claim was given back.
TEST_P(SalePostStoreTest, AtTheProgramsEndAClaimNotTakenOverIsGivenBackAndNoneIsWritten) {
    struct Reopen {
        ~Reopen() { ClaimGate::shared().reopenForTests(); }
    } reopen;
    const std::string family = onSqlite() ? "sqlite:" : "mssql:";
    const long long untaken = sale();
    const long long taken = sale();
    const long long late = sale();
    for (const long long id : {untaken, taken, late})
        runTask(m_posts->start(id, "key-" + std::to_string(id)));
    EXPECT_TRUE(claim(untaken));
    EXPECT_TRUE(claim(taken));
    EXPECT_TRUE(ClaimGate::shared().takeOver(family + std::to_string(taken)));

    ClaimGate::shared().close();
    EXPECT_EQ(row(untaken)->state, State::free) << "given back";
    EXPECT_EQ(row(taken)->state, State::unknown) << "its post answers for it";
    EXPECT_THROW(claim(late), ClaimGate::Closed);
    EXPECT_EQ(row(late)->state, State::free) << "written after the end";
    EXPECT_FALSE(ClaimGate::shared().takeOver(family + std::to_string(untaken)));
}

// A claim won and never taken over, its store gone before the program's end:
// its claim left the gate with the store, so the end gives nothing back
// through the store that is gone, and the row stays as it was written.
TEST_P(SalePostStoreTest, AClaimWhoseStoreIsGoneIsNotGivenBackThroughIt) {
    const long long id = sale();
    runTask(m_posts->start(id, "key-gone"));
    ASSERT_TRUE(claim(id));
    m_posts.reset();

    ClaimGate::shared().close();
    const std::unique_ptr<SalePostStore> next = newStore();
    EXPECT_EQ(runTask(next->find(id)), (Row{"key-gone", State::unknown, false}));
}

// The answered post's marks are one transaction: synchronised under the
// server's id and the row gone. A "sent" row left on a sale synchronised
// under an id goes, of the one sale or of all; a settled row, and the rows
// of sales waiting or synchronised without an id, stay.
TEST_P(SalePostStoreTest, MarkingSynchronisedDropsTheRowAndLeftSentRowsOfSynchronisedSalesGo) {
    const long long answered = sale();
    runTask(m_posts->start(answered, "key-a"));
    ASSERT_TRUE(claim(answered));
    runTask(m_posts->markSynchronised(answered, 501));
    EXPECT_EQ(isSyncOf(answered), 1);
    EXPECT_EQ(storedRows("SELECT online_sale_id FROM sells WHERE id = ?", {answered}).at(0)["online_sale_id"],
              501);
    EXPECT_EQ(row(answered), std::nullopt);

    struct Left {
        const char* name;
        long long isSync;
        std::optional<long long> onlineId;
        State state;
        bool stays;
    };
    const Left cases[] = {{"sent, synchronised under an id", 1, 601, State::unknown, false},
                          {"sent, waiting (an edit's post)", 0, 602, State::unknown, true},
                          {"sent, synchronised without an id", 1, std::nullopt, State::unknown, true},
                          {"settled", 1, 604, State::settled, true},
                          {"free, synchronised under an id", 1, 605, State::free, true}};
    std::vector<long long> ids;
    for (const Left& c : cases) {
        const long long id = sale(c.isSync);
        ids.push_back(id);
        if (c.onlineId)
            runStatement("UPDATE sells SET online_sale_id = ? WHERE id = ?", {*c.onlineId, id});
        runStatement("INSERT INTO sale_posts (sell_id, post_key, state, taken) VALUES (?, 'left', ?, 0)",
                     {id, static_cast<int>(c.state)});
    }
    const long long another = sale(1);
    runStatement("UPDATE sells SET online_sale_id = 700 WHERE id = ?", {another});
    runStatement("INSERT INTO sale_posts (sell_id, post_key, state, taken) VALUES (?, 'left', 1, 0)",
                 {another});

    runTask(m_posts->dropSynchronised(ids[0]));
    EXPECT_EQ(row(ids[0]), std::nullopt) << "the one sale's";
    EXPECT_TRUE(row(another)) << "not the one named";
    runTask(m_posts->dropSynchronised(std::nullopt));
    EXPECT_EQ(row(another), std::nullopt);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(row(ids[i]).has_value(), cases[i].stays);
    }
}

INSTANTIATE_STORE_FAMILIES(SalePostStoreTest);
