#include "controller/till_close.h"

#include "api/request_watch.h"
#include "fake_timers.h"
#include "pos_test.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int requestMs = 4000;
constexpr int settleMs = 1000;

// The close's rule over registries of its own, on a clock the test moves.
class TillCloseTest : public ::testing::Test {
protected:
    TillCloseTest() : m_clock(DateTime::fromLocal(2024, 5, 1, 9, 0, 0)), m_timers(m_clock) {
        QObject::connect(&m_close, &TillClose::heldChanged, [this] { ++m_heldChanges; });
        QObject::connect(&m_close, &TillClose::endBegun, [this] { ++m_endsBegun; });
        QObject::connect(&m_close, &TillClose::ended, [this] { ++m_ended; });
    }

    // A post of sale `id`; its request's first bytes written when `written`.
    struct Post {
        std::unique_ptr<RequestWatch> watch = std::make_unique<RequestWatch>();
        std::optional<PostsInFlight::Running> running;
    };
    std::unique_ptr<Post> post(long long id, bool holdsExit, bool written = false) {
        auto made = std::make_unique<Post>();
        if (written)
            made->watch->markWritten();
        std::optional<PostsInFlight::Running> begun =
            m_posts.begin(SaleRef{id, "INV-" + std::to_string(id), false}, made->watch.get(), holdsExit);
        if (begun)
            made->running.emplace(std::move(*begun));
        return made;
    }
    // What the window's settle of queued calls does.
    void settle() { FakeTimers::settle(); }

    FakeClock m_clock;
    FakeTimers m_timers;
    PostsInFlight m_posts;
    PrintsInFlight m_prints;
    TillClose m_close{m_posts, m_prints, TillClose::Limits{requestMs, settleMs}, &m_timers};
    int m_heldChanges = 0;
    int m_endsBegun = 0;
    int m_ended = 0;
};

} // namespace

// Nothing runs, or only posts that do not hold the close and are on the
// network: the window goes and the program may end at once; what is on its
// way is left to its answer, and nothing begins after.
TEST_F(TillCloseTest, WithNothingHeldTheCloseEndsAtOnce) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "a background post on the network" : "nothing running");
        PostsInFlight posts;
        PrintsInFlight prints;
        TillClose close(posts, prints, TillClose::Limits{requestMs, settleMs}, &m_timers);
        int ended = 0;
        QObject::connect(&close, &TillClose::ended, [&] { ++ended; });
        RequestWatch watch;
        watch.markWritten();
        const std::optional<PostsInFlight::Running> running =
            background ? posts.begin(SaleRef{7, "INV-7", false}, &watch, false) : std::nullopt;

        EXPECT_FALSE(posts.ended());
        EXPECT_EQ(close.close(), TillClose::Answer::end);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(close.isEnded());
        EXPECT_TRUE(posts.ended()) << "a post answered from now on writes no marks it could not finish";
        EXPECT_FALSE(watch.stopped()) << "a request on its way is left to its answer";
        EXPECT_FALSE(posts.begin(SaleRef{8, "INV-8", false}, nullptr, true)) << "a post began after the end";
    }
}

// A checkout prints its kitchen tickets, then its receipt, then posts: the
// close waits through each step (told again at each), for the post from the
// end of the printing at most the request's limit; then the window goes, the
// post on the network is left to its answer and the program ends.
TEST_F(TillCloseTest, ACheckoutHoldsTheCloseThroughItsPrintingThenItsPostUpToTheRequestLimit) {
    auto printing = std::make_unique<PrintsInFlight::Running>(m_prints, PrintsInFlight::Step::kitchenTickets);
    EXPECT_EQ(m_close.close(), TillClose::Answer::wait);
    EXPECT_TRUE(m_close.waiting());

    printing->step(PrintsInFlight::Step::receipt);
    settle();
    EXPECT_GE(m_heldChanges, 2);
    // The printers give up by their own limits: no limit of the close's.
    m_timers.advance(60000);
    EXPECT_TRUE(m_close.waiting());

    // Its post begins as its printing ends (it holds the close, so it may).
    std::unique_ptr<Post> checkoutPost = post(1, true);
    ASSERT_TRUE(checkoutPost->running);
    printing.reset();
    settle();
    EXPECT_TRUE(m_close.waiting());
    checkoutPost->watch->markWritten();
    m_timers.advance(requestMs - 1);
    EXPECT_TRUE(m_close.waiting()) << "the request's limit counts from the end of the printing";
    EXPECT_EQ(m_endsBegun, 0);
    m_timers.advance(1);
    EXPECT_EQ(m_endsBegun, 1);
    EXPECT_EQ(m_ended, 1) << "a post on the network does not hold the end";
    EXPECT_FALSE(checkoutPost->watch->stopped());
    EXPECT_EQ(m_close.close(), TillClose::Answer::end) << "the window's own close then goes";
}

// The checkout's post is answered before its limit: the close ends as the
// post ends, once its marks are written.
TEST_F(TillCloseTest, ACheckoutPostAnsweredEndsTheCloseOnceItsMarksAreWritten) {
    std::unique_ptr<Post> checkoutPost = post(1, true, true);
    EXPECT_EQ(m_close.close(), TillClose::Answer::wait);
    checkoutPost->running->answered();
    settle();
    EXPECT_TRUE(m_close.waiting()) << "the marks of the answer are still being written";
    checkoutPost->running.reset();
    settle();
    EXPECT_EQ(m_endsBegun, 1);
    EXPECT_EQ(m_ended, 1);
}

// Sync All runs as the first close comes: its post whose request has not
// left (its claim on the store's thread) is stopped and the program ends
// once it gave the claim back, or at the settle limit; no other post of it
// begins. A checkout's post may still begin while a print holds the close.
TEST_F(TillCloseTest, ASyncAllPostIsStoppedAndTheEndWaitsForItsClaimUpToTheSettleLimit) {
    for (const bool givesBack : {true, false}) {
        SCOPED_TRACE(givesBack ? "the claim given back" : "the store's thread busy past the limit");
        PostsInFlight posts;
        PrintsInFlight prints;
        TillClose close(posts, prints, TillClose::Limits{requestMs, settleMs}, &m_timers);
        int ended = 0;
        QObject::connect(&close, &TillClose::ended, [&] { ++ended; });
        RequestWatch watch;
        std::optional<PostsInFlight::Running> syncing =
            posts.begin(SaleRef{3, "INV-3", false}, &watch, false);

        EXPECT_EQ(close.close(), TillClose::Answer::end);
        EXPECT_TRUE(watch.stopped());
        EXPECT_EQ(ended, 0) << "ended before the stopped post gave its claim back";
        EXPECT_FALSE(posts.begin(SaleRef{4, "INV-4", false}, nullptr, false)) << "Sync All's next post began";
        m_timers.advance(settleMs - 1);
        EXPECT_EQ(ended, 0);
        if (givesBack) {
            syncing.reset();
            settle();
            EXPECT_EQ(ended, 1);
        } else {
            m_timers.advance(1);
            EXPECT_EQ(ended, 1) << "the settle limit ends it all the same";
            syncing.reset();
            settle();
        }
        m_timers.advance(settleMs);
        EXPECT_EQ(ended, 1) << "said once";
    }
}

// From the first close only the posts that hold it begin: Sync All, a single
// send and background posts are refused while the close waits for a print.
TEST_F(TillCloseTest, FromTheFirstCloseOnlyAPostThatHoldsItBegins) {
    PrintsInFlight::Running printing(m_prints, PrintsInFlight::Step::receipt);
    std::unique_ptr<Post> before = post(1, false);
    ASSERT_TRUE(before->running) << "before the close any post begins";
    EXPECT_EQ(m_close.close(), TillClose::Answer::wait);
    EXPECT_FALSE(before->watch->stopped()) << "a post begun before the close is stopped only at the end";
    EXPECT_FALSE(post(2, false)->running);
    EXPECT_TRUE(m_posts.closing());
    EXPECT_TRUE(post(3, true)->running) << "the checkout's post still goes";
}

// The register report: waiting for the back office's answer to the register's
// close, then printing; the close ends as the report is done.
TEST_F(TillCloseTest, TheRegisterReportHoldsTheCloseUntilItIsPrinted) {
    auto report = std::make_unique<PrintsInFlight::Running>(m_prints, PrintsInFlight::Step::registerClose);
    EXPECT_EQ(m_close.close(), TillClose::Answer::wait);
    m_timers.advance(requestMs * 2);
    EXPECT_TRUE(m_close.waiting());
    report->step(PrintsInFlight::Step::registerReport);
    settle();
    EXPECT_TRUE(m_close.waiting());
    report.reset();
    settle();
    EXPECT_EQ(m_endsBegun, 1);
    EXPECT_EQ(m_ended, 1);
}

// A second close ends at once, whatever still runs: the checkout's post that
// has not left is stopped, and the post's limit that falls due later, like
// any timer of the close firing after its end, changes nothing.
TEST_F(TillCloseTest, ASecondCloseEndsAtOnceAndALaterTimerChangesNothing) {
    std::unique_ptr<Post> checkoutPost = post(1, true);
    EXPECT_EQ(m_close.close(), TillClose::Answer::wait);
    m_timers.advance(requestMs / 2);
    EXPECT_EQ(m_close.close(), TillClose::Answer::end);
    EXPECT_TRUE(checkoutPost->watch->stopped());
    EXPECT_TRUE(m_close.ending());
    checkoutPost->running.reset();
    settle();
    EXPECT_EQ(m_ended, 1);
    m_timers.advance(requestMs + settleMs);
    EXPECT_EQ(m_endsBegun, 0) << "the post's limit fired after the end";
    EXPECT_EQ(m_ended, 1);
    EXPECT_EQ(m_close.close(), TillClose::Answer::end);
    EXPECT_EQ(m_ended, 1);
}
