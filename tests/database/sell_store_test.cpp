/*
 * Runs the same checks against the local and the SQL Server sale store through the SellStore
 * interface. The fixture builds both stores and store() hands back the chosen one, so a test
 * states an expectation once and branches on onSqlServer() where the two answers differ. Sales go
 * in through stored(), are marked or deleted, and are read back through the interface or straight
 * from the tables with storedRows().
 */
#include "database/mssql/sell_mssql_store.h"
#include "database/sell_store.h"
#include "database/sqlite/sell_sqlite.h"
#include "database/stores.h"
#include "sell_store_cases.h"
#include "store_choice_fixture.h"

namespace {
using SellStoreCases::line;
using SellStoreCases::sale;

// Both sale stores through the one face the controllers use.
class SellStoreTest : public StoreChoiceTest {
protected:
    SellStore& store() { return Stores::chosen<SellStore>(m_local, m_server); }
    long long stored(SellModel s) {
        const auto done = runTask(store().insertCompleteSell(std::move(s)));
        EXPECT_TRUE(done.has_value());
        // A failed insert is recorded above and gives id 0, so the test goes on without reading an
        // empty result.
        return done ? done->sellId : 0;
    }

    SellSqlite m_local;
    SellMSSQLStore m_server{MSSQLConnection::instance()};
};
INSTANTIATE_STORE_KINDS(SellStoreTest);

TEST_P(SellStoreTest, EitherMemberListsMarksAndDeletesInOneShape) {
    std::vector<long long> ids;
    for (const SellStoreCases::ListSeed& seed : SellStoreCases::listSeeds()) {
        SellModel s =
            sale({line(7, 1.0), line(9, 2.0)}, {PaymentModel{3, 1.0, "cash", std::nullopt, std::nullopt}});
        s.isSuspend = seed.suspend;
        const long long id = stored(s);
        // ids has not grown yet, so the first sale is W00001 and the third W00003. The online id
        // is 500 more than the local one, so a store that mixed the two up would fail the
        // getOnlineSaleId check below.
        if (seed.sync)
            runTask(store().updateSellSyncStatus("W0000" + std::to_string(ids.size() + 1), 500 + id));
        if (seed.deleted)
            EXPECT_EQ(runTask(store().softDeleteSell(id))["status"], "success");
        // Deleted sales are kept here too, so ids[n] stays the sale of seed n.
        ids.push_back(id);
    }
    auto listed = [&](std::optional<long long> id, std::optional<long long> suspend,
                      std::optional<long long> sync) {
        std::vector<long long> out;
        for (const Json& r : runTask(store().getSells(id, suspend, sync)))
            out.push_back(r["id"].get<long long>());
        return out;
    };
    // Both filters must hold at once, and the sale with the highest id comes first.
    EXPECT_EQ(listed({}, 1, 0), (std::vector<long long>{ids[4], ids[0]}));
    EXPECT_EQ(listed({}, 0, 1), (std::vector<long long>{ids[2]}));
    EXPECT_EQ(listed({}, {}, {}), (std::vector<long long>{ids[5], ids[4], ids[3], ids[2], ids[0]}));
    EXPECT_TRUE(listed(ids[1], {}, {}).empty()) << "a deleted sale is not listed";

    const Rows one = runTask(store().getSells(ids[0], std::nullopt, std::nullopt));
    ASSERT_EQ(one.size(), 1u);
    const SellModel read = SellModel::fromJson(one[0]);
    ASSERT_EQ(read.products.size(), 2u);
    EXPECT_EQ(read.products[1].variationId, 9);
    ASSERT_EQ(read.payments.size(), 1u);
    EXPECT_EQ(read.payments[0].method, "cash");

    EXPECT_EQ(runTask(store().getOnlineSaleId(ids[2])), 500 + ids[2]);
    // The first sale was listed above as not synced: it has no online id, which is an empty answer
    // and not 0.
    EXPECT_FALSE(runTask(store().getOnlineSaleId(ids[0])).has_value());
}

TEST_P(SellStoreTest, ShippingAndKitchenStatesKeepEachStoresAnswer) {
    const long long id = stored(sale({line(7, 1.0)}));
    runTask(store().updateSellSyncStatus("W00001", 512));
    for (const SellStoreCases::ShippingCase& tc : SellStoreCases::shippingCases()) {
        // The cases run one after another on the same sale, so the stored state a case expects can
        // be the one an earlier case left.
        EXPECT_EQ(runTask(store().updateSellShippingStatus(tc.waiter, tc.onlineId, tc.status)),
                  onSqlServer() ? tc.server : tc.local)
            << tc.onlineId;
        const Json row =
            storedRows("SELECT status, res_waiter_id FROM sells WHERE id = " + std::to_string(id))[0];
        EXPECT_EQ(row["status"], tc.storedStatus) << tc.onlineId;
        EXPECT_EQ(row["res_waiter_id"], tc.storedWaiter) << tc.onlineId;
    }

    // Only the SQL Server schema keeps a line's kitchen state; the local
    // member takes the call and writes nothing.
    const long long lineId =
        storedRows("SELECT id FROM product_sell WHERE sell_id = " + std::to_string(id))[0]["id"]
            .get<long long>();
    // The whole table is kept for comparison, so a write to any column or line would show.
    const Rows before = storedRows("SELECT * FROM product_sell");
    runTask(store().updatePreparingStatus(lineId, "preparing"));
    if (onSqlServer())
        EXPECT_EQ(storedRows("SELECT preparing_status FROM product_sell WHERE id = " +
                             std::to_string(lineId))[0]["preparing_status"],
                  "preparing");
    else
        EXPECT_EQ(storedRows("SELECT * FROM product_sell"), before);
}

} // namespace
