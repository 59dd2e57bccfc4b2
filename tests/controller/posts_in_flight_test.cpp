#include "controller/posts_in_flight.h"

#include "fake_back_office_fixture.h"
#include "fake_receipt_printer.h"
#include "sale_fixture.h"
#include "stored_orders.h"

#include "api/api_credentials.h"
#include "controller/sale_posting.h"
#include "controller/sell_controller.h"
#include "controller/store_sync_marks.h"
#include "database/claim_gate.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "printing/event_gate.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr const char* kPostsSellPath = "/connector/api/sell";

class PostsInFlightTest : public BackOfficeTest {
protected:
    // A stored sale as the checkout leaves it: with its key, not claimed.
    static SaleRef storedSale() { return storeWaitingSale(); }
    static std::optional<SyncMarks::Row> marksOf(const SaleRef& sale) {
        return runTask(StoreSyncMarks::shared().find(sale));
    }
    static Json payloadOf(const SaleRef& sale) { return Json{{"sells", {{"invoice_no", sale.invoiceNo}}}}; }
    static SalePostStore::State markOf(const SaleRef& sale) {
        const std::optional<SyncMarks::Row> row = runTask(StoreSyncMarks::shared().find(sale));
        return row ? row->state : SalePostStore::State::free;
    }
};

// The stored credentials, read only once the test lets the read go on.
class HeldCredentials : public ApiCredentials {
public:
    HeldCredentials() : m_before(&installed()) { install(this); }
    ~HeldCredentials() override { install(m_before); }
    QCoro::Task<std::string> authData() override {
        ++m_reads;
        co_await m_gate;
        co_return co_await m_before->authData();
    }
    int reads() const { return m_reads; }
    void release() { m_gate.open(1); }

private:
    ApiCredentials* m_before;
    EventGate m_gate;
    int m_reads = 0;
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
        // The first stored row is the one read: this round's alone.
        execSql("DELETE FROM auth_requirements");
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

// What the request needs is read before the sale is claimed: while the
// credentials are being read the store holds no claim, so a till that ends
// then leaves the sale waiting, not "answer unknown". Stopped during that
// read (the till closing), the post claims nothing and sends nothing.
TEST_F(PostsInFlightTest, NothingIsClaimedUntilTheRequestIsReadyToLeave) {
    storeCredentials(m_fake.baseUrl());
    saveToken();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped during the read" : "the read done");
        m_fake.clearRequests();
        const SaleRef sale = storedSale();
        const std::string key = marksOf(sale)->key;
        HeldCredentials held;
        PostsInFlight posts;
        SalePosting posting(SalePoster::service(), StoreSyncMarks::shared(), &posts);

        QCoro::Task<PostOutcome> running = posting.post(sale, payloadOf(sale), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.reads() > 0; }, 5000)) << "the credentials were not read";
        EXPECT_EQ(marksOf(sale)->state, SyncMarks::State::free) << "claimed before its request was ready";
        if (stopped)
            posts.stopUnsent();
        held.release();
        const PostOutcome outcome = runTask(std::move(running));

        const std::vector<RecordedRequest> sent = m_fake.requestsTo(kPostsSellPath);
        if (stopped) {
            EXPECT_EQ(outcome.kind, PostOutcome::Kind::notSent) << outcome.reason;
            EXPECT_TRUE(outcome.stopped);
            EXPECT_EQ(marksOf(sale), (SyncMarks::Row{key, SyncMarks::State::free, false}));
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(outcome.kind, PostOutcome::Kind::accepted) << outcome.reason;
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].header("Idempotency-Key"), key) << "the key read before the claim";
            EXPECT_EQ(marksOf(sale), std::nullopt) << "synchronised";
        }
    }
}

// A request that cannot be made (no credentials stored) is never claimed:
// a sale waiting stays so, with its key, and is told as not sent; a sale
// whose answer is unknown is still held as one, and a settled one as
// settled, as their marks say.
TEST_F(PostsInFlightTest, ARequestThatCannotBeMadeClaimsNothing) {
    saveToken();
    struct Case {
        const char* name;
        std::optional<SyncMarks::State> before;
        PostOutcome::Kind outcome;
    };
    const Case cases[] = {{"waiting", SyncMarks::State::free, PostOutcome::Kind::notSent},
                          {"answer unknown", SyncMarks::State::unknown, PostOutcome::Kind::held},
                          {"settled", SyncMarks::State::settled, PostOutcome::Kind::settled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaleRef sale = storedSale();
        if (c.before == SyncMarks::State::unknown) {
            ASSERT_EQ(runTask(StoreSyncMarks::shared().claim(sale, false)).result, SendClaim::Result::won);
            ClaimGate::shared().takeOver(sale.entry());
        }
        if (c.before == SyncMarks::State::settled) {
            ASSERT_TRUE(runTask(StoreSyncMarks::shared().settle(sale, std::nullopt)));
        }
        const std::optional<SyncMarks::Row> marks = marksOf(sale);

        SalePosting posting(SalePoster::service(), StoreSyncMarks::shared());
        const PostOutcome outcome = runTask(posting.post(sale, payloadOf(sale), std::nullopt));
        EXPECT_EQ(outcome.kind, c.outcome) << outcome.reason;
        if (c.outcome == PostOutcome::Kind::notSent) {
            EXPECT_NE(outcome.reason.find("Failed to fetch authentication data"), std::string::npos)
                << outcome.reason;
        }
        EXPECT_EQ(marksOf(sale), marks) << "its marks as they were";
    }
    EXPECT_TRUE(m_fake.requestsTo(kPostsSellPath).empty());
}
