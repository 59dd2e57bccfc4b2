#include "state/home_widget/new_product_offer.h"

#include "fake_timers.h"
#include "helpers/timers.h"
#include "pos_test.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class NewProductOfferTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Clock::setInstance(&m_clock);
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
    FakeTimers m_timers{m_clock};
    NewProductOffer m_offer;
};

// The text Enter ended is quiet once no key came for the offer's time after
// Enter; taken (replaced) before that, it is never told.
TEST_F(NewProductOfferTest, TheEnteredTextIsQuietASecondAfterEnterUnlessReplaced) {
    QSignalSpy quiet(&m_offer, &NewProductOffer::enteredQuiet);
    const auto first = m_offer.enter("4800001234511");
    m_timers.advance(500);
    EXPECT_EQ(m_offer.takeEntered(), first);
    EXPECT_FALSE(m_offer.entered());
    const auto second = m_offer.enter("4800001234528");
    second->unknown = true; // its search found nothing: it is told
    m_timers.advance(Timers::durations().enteredCodeOfferMs - 1);
    EXPECT_FALSE(second->quiet);
    m_timers.advance(1);
    EXPECT_TRUE(second->quiet);
    EXPECT_FALSE(first->quiet);
    EXPECT_EQ(quiet.size(), 1);
    EXPECT_EQ(m_offer.entered(), second);
}

// A key names the entered code whose look-up found nothing, and marks one
// still looking up so that it is named when it finds nothing; an entered
// code found unknown is offered only once quiet, any other text at once.
TEST_F(NewProductOfferTest, AKeyNamesTheEnteredCodeAndTheOfferWaitsForItsQuiet) {
    EXPECT_TRUE(m_offer.offerNow());
    const auto looking = m_offer.enter("4800001234511");
    EXPECT_EQ(m_offer.keyCame(), std::nullopt);
    EXPECT_TRUE(looking->keyed);
    m_offer.enter("4800001234528")->notFound = true;
    EXPECT_EQ(m_offer.keyCame(), "4800001234528");

    QSignalSpy quiet(&m_offer, &NewProductOffer::enteredQuiet);
    const auto unknown = m_offer.enter("4800001234535");
    EXPECT_FALSE(m_offer.offerNow());
    EXPECT_TRUE(unknown->unknown);
    m_timers.advance(Timers::durations().enteredCodeOfferMs);
    EXPECT_EQ(quiet.size(), 1);
    EXPECT_TRUE(m_offer.offerNow());
    EXPECT_FALSE(m_offer.entered());
}

} // namespace
