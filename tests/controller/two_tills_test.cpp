// Two tills on one store, each a process of its own: on the SQL Server
// stand-in each has its own data folder and settings; on the local store
// both use one data folder. A sale reaches the back office once, whichever
// till sends it.
#include "store_choice_fixture.h"
#include "stored_orders.h"
#include "till_process.h"

#include "controller/sell_controller.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

constexpr const char* kTillSellPath = "/connector/api/sell";

} // namespace

class TwoTillsTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        // Written now: the tills read the settings from their folders.
        Settings::instance().flush();
    }

    // Both tills store `count` sales each, at the same moment. The sale ids
    // each till reported, in its order; a sale it failed to store counts as 0.
    // On SQL Server every sale waits 10 ms between reading the newest number
    // and its insert, so the two tills' sales meet there nearly every time;
    // `invoiceLock` off switches the stand-in's application lock off.
    std::pair<std::vector<long long>, std::vector<long long>> storeOnBothAtOnce(int count,
                                                                                bool invoiceLock = true) {
        std::vector<std::string> options{"--write-delay", "10"};
        if (!invoiceLock)
            options.push_back("--no-applock");
        auto first = till(1, options);
        auto second = till(2, options);
        if (!first->ready() || !second->ready())
            return {};
        const std::string command = "store " + std::to_string(count);
        first->start(command);
        second->start(command);
        return {storedIds(first->finish(command)), storedIds(second->finish(command))};
    }
    static std::vector<long long> storedIds(const std::vector<std::string>& lines) {
        std::vector<long long> ids;
        for (const std::string& line : lines) {
            if (line.rfind("stored ", 0) == 0)
                ids.push_back(std::stoll(line.substr(7)));
            else if (line == "not-stored")
                ids.push_back(0);
        }
        return ids;
    }
    // Whether the tills' sales were stored in turns rather than one till's
    // after the other's: only then could their numbering have met.
    static bool interleaved(const std::vector<long long>& one, const std::vector<long long>& two) {
        if (one.empty() || two.empty())
            return false;
        const auto [oneLow, oneHigh] = std::minmax_element(one.begin(), one.end());
        const auto [twoLow, twoHigh] = std::minmax_element(two.begin(), two.end());
        return *oneLow < *twoHigh && *twoLow < *oneHigh;
    }
    // Invoice numbers that more than one stored sale carries.
    std::vector<std::string> repeatedInvoices() {
        std::vector<std::string> repeated;
        for (const Json& row : storedRows(
                 "SELECT invoice_no FROM sells GROUP BY invoice_no HAVING COUNT(*) > 1 ORDER BY invoice_no"))
            repeated.push_back(row["invoice_no"].get<std::string>());
        return repeated;
    }

    std::vector<std::string> storeSales(int count) {
        std::vector<std::string> invoices;
        for (int i = 0; i < count; ++i) {
            const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1 + i, 10)}, 0));
            invoices.push_back(runTask(SellController().findSell(id))->invoiceNo);
        }
        return invoices;
    }
    // Each invoice posted, with the keys its posts carried.
    std::map<std::string, std::set<std::string>> keysByInvoice() const {
        std::map<std::string, std::set<std::string>> keys;
        for (const RecordedRequest& r : m_fake.requestsTo(kTillSellPath))
            keys[r.json()["sells"].value("invoice_no", std::string())].insert(
                r.header("Idempotency-Key").value_or("(none)"));
        return keys;
    }
    long long synced() {
        return storedRows("SELECT COUNT(*) AS n FROM sells WHERE is_sync = 1").at(0)["n"].get<long long>();
    }
    static std::string said(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

// Both press "Sync All" at the same moment over 20 unsynchronised sales: each
// sale is posted once, with one key, by one of them.
TEST_P(TwoTillsTest, SyncAllAtOnceSendsEachSaleOnce) {
    const std::vector<std::string> invoices = storeSales(20);
    auto first = till(1);
    auto second = till(2);
    ASSERT_TRUE(first->ready() && second->ready());

    first->start("sync-all");
    second->start("sync-all");
    const std::vector<std::string> one = first->finish("sync-all");
    const std::vector<std::string> two = second->finish("sync-all");

    const auto requests = m_fake.requestsTo(kTillSellPath);
    EXPECT_EQ(requests.size(), 20u) << said(one) << said(two);
    const auto keys = keysByInvoice();
    EXPECT_EQ(keys.size(), 20u);
    for (const std::string& invoice : invoices) {
        ASSERT_EQ(keys.count(invoice), 1u) << invoice;
        EXPECT_EQ(keys.at(invoice).size(), 1u) << invoice;
    }
    EXPECT_EQ(synced(), 20);
    EXPECT_EQ(m_fake.data()["sells"].size(), 20u);
    EXPECT_THAT(said(one) + said(two), HasSubstr("Sync All: "));
}

// Till 1 loses the answer: the sale is "answer unknown" on both tills, and
// till 2's "Sync All" does not send it.
TEST_P(TwoTillsTest, ALostAnswerOnOneTillIsNotSentByTheOther) {
    const std::vector<std::string> invoices = storeSales(1);
    auto first = till(1);
    auto second = till(2);
    m_fake.loseAnswers("POST", kTillSellPath);
    first->run("sync-all");
    ASSERT_EQ(m_fake.requestsTo(kTillSellPath).size(), 1u);
    m_fake.clearScripts();

    const std::vector<std::string> two = second->run("sync-all");
    EXPECT_EQ(m_fake.requestsTo(kTillSellPath).size(), 1u) << "not sent again";
    EXPECT_THAT(said(two), HasSubstr("said warning Sync All: 0 sent, 0 failed, 1 skipped"));
    EXPECT_EQ(first->unknown(), invoices);
    EXPECT_EQ(second->unknown(), invoices);
    EXPECT_EQ(synced(), 0);
}

// Till 1 is killed while its post waits for the answer: till 2's "Sync All"
// does not send the sale, and both tills (till 1 started again) list it as
// "answer unknown".
TEST_P(TwoTillsTest, ATillKilledDuringAPostLeavesTheSaleToNoOtherTill) {
    const std::vector<std::string> invoices = storeSales(1);
    auto first = till(1);
    auto second = till(2);
    m_fake.script("POST", kTillSellPath, FakeReply::hanging());
    first->start("sync-all");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fake.requestsTo(kTillSellPath).size() == 1; }, 30000));
    first->kill();
    m_fake.clearScripts();

    second->run("sync-all");
    EXPECT_EQ(m_fake.requestsTo(kTillSellPath).size(), 1u) << "not sent again";
    EXPECT_EQ(second->unknown(), invoices);
    first = till(1);
    EXPECT_EQ(first->unknown(), invoices);
    EXPECT_EQ(synced(), 0);
}

// Both tills store 30 sales at the same moment on one store: no two sales
// share an invoice number.
TEST_P(TwoTillsTest, StoringOnBothAtOnceNeverRepeatsAnInvoiceNumber) {
    const auto [one, two] = storeOnBothAtOnce(30);
    ASSERT_EQ(one.size(), 30u);
    ASSERT_EQ(two.size(), 30u);
    EXPECT_EQ(std::count(one.begin(), one.end(), 0) + std::count(two.begin(), two.end(), 0), 0)
        << "every sale stored";
    // The local store numbers inside its write transaction, which SQLite's
    // busy wait may hand to one till for all its sales: there the tills need
    // not take turns.
    if (onSqlServer())
        EXPECT_TRUE(interleaved(one, two)) << "the tills stored in turns: " << testing::PrintToString(one)
                                           << " and " << testing::PrintToString(two);
    EXPECT_EQ(storedRows("SELECT COUNT(*) AS n FROM sells").at(0)["n"], 60);
    EXPECT_EQ(repeatedInvoices(), std::vector<std::string>{});
}

INSTANTIATE_STORE_KINDS(TwoTillsTest);

// The same on a stand-in whose application lock is switched off: the
// numbering race the lock prevents shows, so the test above can fail.
class TwoTillsWithoutTheInvoiceLockTest : public TwoTillsTest {};

TEST_P(TwoTillsWithoutTheInvoiceLockTest, StoringOnBothAtOnceRepeatsInvoiceNumbers) {
    const auto [one, two] = storeOnBothAtOnce(30, false);
    ASSERT_EQ(one.size(), 30u);
    ASSERT_EQ(two.size(), 30u);
    EXPECT_TRUE(interleaved(one, two)) << "the tills stored in turns: " << testing::PrintToString(one)
                                       << " and " << testing::PrintToString(two);
    EXPECT_EQ(storedRows("SELECT COUNT(*) AS n FROM sells").at(0)["n"], 60);
    EXPECT_NE(repeatedInvoices(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoTillsWithoutTheInvoiceLockTest, testing::Values(StoreKind::SqlServer),
                         storeKindName);
