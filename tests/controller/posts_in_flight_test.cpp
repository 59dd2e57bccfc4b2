#include "controller/posts_in_flight.h"

#include "fake_back_office_fixture.h"
#include "fake_receipt_printer.h"
#include "sale_fixture.h"
#include "stored_orders.h"

#include "controller/sale_posting.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "database/claim_gate.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr const char* kPostsSellPath = "/connector/api/sell";

class PostsInFlightTest : public BackOfficeTest {
protected:
    // A stored sale as the checkout leaves it: with its key, not claimed.
    static SaleRef storedSale() {
        const long long id = storeOrder(orderSale(2, {orderLine(1, 101, 1, 10)}, 0));
        const SaleRef sale{id, runTask(SellController().findSell(id))->invoiceNo};
        runTask(StoreSyncMarks::shared().newSale(sale));
        return sale;
    }
    static SalePostStore::State markOf(const SaleRef& sale) {
        const std::optional<SyncMarks::Row> row = runTask(StoreSyncMarks::shared().find(sale));
        return row ? row->state : SalePostStore::State::free;
    }
};

// Marks whose claim is written but cannot be read back.
class UnreadableClaims : public ForwardingMarks {
public:
    using ForwardingMarks::ForwardingMarks;
    QCoro::Task<SendClaim> claim(SaleRef sale, bool anyway) override {
        co_await m_real.claim(sale, anyway);
        throw std::runtime_error("the claim has no key");
    }
};

} // namespace

// The till ends while a checkout's post runs (it holds the close). A post
// whose request never reached the network (the back office's address takes
// no connection) is stopped: nothing leaves and its claim is given back, so
// the sale stays unsynchronised and unmarked for the next Sync All. A post
// whose request was written is not stopped and keeps its "answer unknown".
TEST_F(PostsInFlightTest, StoppingAtTheEndGivesBackOnlyTheClaimsOfPostsThatNeverLeft) {
    FakeReceiptPrinter noConnection(FakeReceiptPrinter::Mode::hang);
    m_fake.script("POST", kPostsSellPath, FakeReply::hanging());
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "written" : "never connected");
        storeCredentials(reachable ? m_fake.baseUrl()
                                   : "http://127.0.0.1:" + std::to_string(noConnection.port()));
        saveToken();
        // Long enough that only the stop ends a connection attempt in time;
        // short for the written post, whose answer never comes.
        Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, reachable ? 1 : 30);
        m_fake.clearRequests();
        PostsInFlight posts;
        SalePosting posting(SalePoster::service(), StoreSyncMarks::shared(), &posts, true);
        const SaleRef sale = storedSale();
        const Json payload = {{"sells", {{"invoice_no", sale.invoiceNo}}}};

        QCoro::Task<PostOutcome> running = posting.post(sale, payload, std::nullopt);
        EXPECT_TRUE(posts.anyHoldingExit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return markOf(sale) == SalePostStore::State::unknown; }, 5000))
            << "claimed before it leaves";
        if (reachable)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !posts.anySettling(); }, 5000))
                << "its bytes were written";
        else
            EXPECT_TRUE(posts.anySettling()) << "still connecting";

        QElapsedTimer sinceStop;
        sinceStop.start();
        posts.stopUnsent();
        if (reachable)
            EXPECT_TRUE(posts.anyPosting()) << "a post on the network runs on to its answer";
        const PostOutcome outcome = runTask(std::move(running));
        EXPECT_FALSE(posts.anyPosting());
        if (reachable) {
            EXPECT_EQ(outcome.kind, PostOutcome::Kind::unknown) << outcome.reason;
            EXPECT_EQ(markOf(sale), SalePostStore::State::unknown);
            EXPECT_EQ(m_fake.requestsTo(kPostsSellPath).size(), 1u);
        } else {
            EXPECT_LT(sinceStop.elapsed(), 5000) << "ended by the stop, not by the request's limit";
            EXPECT_EQ(outcome.kind, PostOutcome::Kind::notSent) << outcome.reason;
            EXPECT_EQ(markOf(sale), SalePostStore::State::free) << "left for the next Sync All";
            EXPECT_EQ(noConnection.accepted(), 0u);
        }
    }
}

// Once the close has stopped the unsent posts, nothing begins: neither Sync
// All's next post nor a checkout's. No claim is written (one written as the
// program exits would read "answer unknown" after the restart), nothing
// leaves, and the sale stays unsynchronised for the next Sync All.
TEST_F(PostsInFlightTest, OnceTheUnsentPostsAreStoppedNoPostBegins) {
    storeCredentials(m_fake.baseUrl());
    saveToken();
    PostsInFlight posts;
    posts.stopUnsent();
    for (const bool checkout : {false, true}) {
        SCOPED_TRACE(checkout ? "a checkout's post" : "a Sync All post");
        SalePosting posting(SalePoster::service(), StoreSyncMarks::shared(), &posts, checkout);
        const SaleRef sale = storedSale();
        const PostOutcome outcome =
            runTask(posting.post(sale, Json{{"sells", {{"invoice_no", sale.invoiceNo}}}}, std::nullopt));
        EXPECT_EQ(outcome.kind, PostOutcome::Kind::notSent) << outcome.reason;
        EXPECT_TRUE(outcome.stopped);
        EXPECT_FALSE(posts.anyPosting());
        EXPECT_EQ(markOf(sale), SalePostStore::State::free);
    }
    EXPECT_TRUE(m_fake.requestsTo(kPostsSellPath).empty());
}

// A post whose claim was written but could not be read back ends without
// sending: it gives the claim back as it ends, and the claim leaves the
// gate, so nothing reads "answer unknown" and the program's end has nothing
// of it to give back.
TEST_F(PostsInFlightTest, APostEndingWithoutTakingItsClaimOverGivesItBack) {
    storeCredentials(m_fake.baseUrl());
    saveToken();
    UnreadableClaims marks(StoreSyncMarks::shared());
    PostsInFlight posts;
    SalePosting posting(SalePoster::service(), marks, &posts, false);
    const SaleRef sale = storedSale();
    const PostOutcome outcome =
        runTask(posting.post(sale, Json{{"sells", {{"invoice_no", sale.invoiceNo}}}}, std::nullopt));
    EXPECT_EQ(outcome.kind, PostOutcome::Kind::notSent) << outcome.reason;
    EXPECT_EQ(markOf(sale), SalePostStore::State::free) << "given back";
    EXPECT_FALSE(ClaimGate::shared().abandon(sale.entry())) << "still in the gate";
    EXPECT_TRUE(m_fake.requestsTo(kPostsSellPath).empty());
}
