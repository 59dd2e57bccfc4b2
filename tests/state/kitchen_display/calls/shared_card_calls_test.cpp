/*
 * Checks that SharedCardCalls turns catalogue, table and service-type requests made in the same
 * event-loop turn into one read of each kind, and cuts the catalogue answer to what each caller
 * asked for. The tests start their coroutines first and run them to the end afterwards, so that
 * the requests overlap. The counters of the wrapped FakeOrderCardCalls show how often a read
 * really happened. A failed read is shared in the same way, but must not affect a later request.
 */
#include "state/kitchen_display/calls/shared_card_calls.h"

#include "fake_kitchen_calls.h"
#include "kitchen_fixture.h"
#include "pos_test.h"

#include <stdexcept>

namespace {

std::vector<long long> idsOf(const CardCatalogue& catalogue) {
    std::vector<long long> ids;
    for (const auto& [id, product] : catalogue.products)
        ids.push_back(id);
    return ids;
}

} // namespace

class SharedCardCallsTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        seedKitchenCatalogue(4);
        m_calls = std::make_shared<FakeOrderCardCalls>();
        // Wrapper and fixture hold the same fake, so an error set through m_calls reaches the
        // reads that m_shared makes.
        m_shared = std::make_unique<SharedCardCalls>(m_calls);
    }
    std::shared_ptr<FakeOrderCardCalls> m_calls;
    std::unique_ptr<SharedCardCalls> m_shared;
};

TEST_F(SharedCardCallsTest, ReadsAskedTogetherAreReadOnceAndEachCallerGetsItsOwnPart) {
    // Asked in one turn of the event loop, as a display's cards ask.
    QCoro::Task<CardCatalogue> first = m_shared->catalogueOf({1, 9});
    // This must be started before the first task is run; otherwise the first answer would already
    // be in and this request would cause a second read.
    QCoro::Task<CardCatalogue> second = m_shared->catalogueOf({2, 4});
    QCoro::Task<std::vector<TableModel>> tables = m_shared->getTables();
    QCoro::Task<std::vector<TableModel>> tablesAgain = m_shared->getTables();
    QCoro::Task<std::vector<TypeOfService>> services = m_shared->getTypesOfService();
    QCoro::Task<std::vector<TypeOfService>> servicesAgain = m_shared->getTypesOfService();

    const CardCatalogue mine = runTask(std::move(first));
    const CardCatalogue theirs = runTask(std::move(second));
    EXPECT_EQ(idsOf(mine), (std::vector<long long>{1})) << "9 is not listed; 2 and 4 are another card's";
    EXPECT_TRUE(mine.variations.empty()) << "product 1 is single";
    EXPECT_EQ(idsOf(theirs), (std::vector<long long>{2, 4}));
    ASSERT_EQ(theirs.variations.at(2).size(), 1u);
    EXPECT_EQ(theirs.variations.at(2).front().variationName, "Regular");
    EXPECT_EQ(runTask(std::move(tables)).size(), runTask(std::move(tablesAgain)).size());
    EXPECT_EQ(runTask(std::move(services)).size(), 2u);
    EXPECT_EQ(runTask(std::move(servicesAgain)).size(), 2u);
    EXPECT_EQ(m_calls->catalogueReads, 1);
    EXPECT_EQ(m_calls->tableReads, 1);
    EXPECT_EQ(m_calls->serviceReads, 1);

    // Asked after the answer: read again, from the store as it is now.
    EXPECT_EQ(idsOf(runTask(m_shared->catalogueOf({3}))), (std::vector<long long>{3}));
    EXPECT_EQ(m_calls->catalogueReads, 2);
}

TEST_F(SharedCardCallsTest, AFailedReadFailsEveryCallerWithItsText) {
    m_calls->catalogueError = "disk gone";
    QCoro::Task<CardCatalogue> first = m_shared->catalogueOf({1});
    QCoro::Task<CardCatalogue> second = m_shared->catalogueOf({2});
    // The tasks are reached through pointers because a QCoro task can be moved but not copied into
    // the list.
    for (QCoro::Task<CardCatalogue>* task : {&first, &second}) {
        try {
            runTask(std::move(*task));
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "disk gone");
        }
    }
    EXPECT_EQ(m_calls->catalogueReads, 1);
    m_calls->catalogueError.reset();
    EXPECT_EQ(idsOf(runTask(m_shared->catalogueOf({1}))), (std::vector<long long>{1}))
        << "the next read goes on";
}
