#include "state/home_widget/search_scheduler.h"

#include "pos_test.h"
#include "printing/event_gate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Outcome = SearchScheduler::Outcome;

// A store whose searches wait until the test lets them answer. One that
// heeds a stop answers none once stopped, as the local store does; one that
// does not answers its rows all the same, as SQL Server does.
class HeldStore {
public:
    struct Run {
        std::string text;
        std::stop_token stop;
        std::shared_ptr<EventGate> gate = std::make_shared<EventGate>();
        bool ended = false;
    };

    bool heedsStop = true;
    // The rows a search finds: one product named as the text, none for "nothing".
    std::vector<std::shared_ptr<Run>> runs;
    int mostAtOnce = 0;

    SearchScheduler::Search search() {
        return [this](std::string text, std::stop_token stop) { return answer(std::move(text), stop); };
    }
    // Lets the i-th search answer; 1 fails it.
    void release(size_t i, int value = 0) {
        runs.at(i)->gate->open(value);
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }
    int running() const {
        int n = 0;
        for (const auto& run : runs)
            n += run->ended ? 0 : 1;
        return n;
    }

private:
    QCoro::Task<std::optional<SearchScheduler::Products>> answer(std::string text, std::stop_token stop) {
        auto run = std::make_shared<Run>(Run{text, stop});
        runs.push_back(run);
        mostAtOnce = std::max(mostAtOnce, running());
        const int value = co_await *run->gate;
        run->ended = true;
        if (value == 1)
            throw std::runtime_error("disk I/O error");
        if (heedsStop && stop.stop_requested())
            co_return std::nullopt;
        SearchScheduler::Products found;
        if (text != "nothing") {
            ProductModel product;
            product.name = text;
            found.push_back(product);
        }
        co_return found;
    }
};

class SearchSchedulerTest : public PosTest {
protected:
    // Hands the text in; its answer lands in answers[text].
    void search(const std::string& text) {
        m_scheduler.search(text, [this, text](SearchScheduler::Answer answer) {
            m_answers.push_back({text, std::move(answer)});
        });
    }
    std::vector<std::string> textsRun() const {
        std::vector<std::string> texts;
        for (const auto& run : m_store.runs)
            texts.push_back(run->text);
        return texts;
    }
    // The answers so far, as "text:outcome[:first product]".
    std::vector<std::string> answers() const {
        std::vector<std::string> out;
        for (const auto& [text, answer] : m_answers) {
            std::string line = text + ":";
            switch (answer.outcome) {
            case Outcome::found:
                line += "found" + (answer.products.empty() ? std::string() : ":" + answer.products.front().name);
                break;
            case Outcome::dropped:
                line += "dropped";
                EXPECT_TRUE(answer.products.empty());
                break;
            case Outcome::failed:
                line += "failed:" + answer.error;
                break;
            }
            out.push_back(line);
        }
        return out;
    }

    HeldStore m_store;
    SearchScheduler m_scheduler{m_store.search()};
    std::vector<std::pair<std::string, SearchScheduler::Answer>> m_answers;
};

using Texts = std::vector<std::string>;

// A scanner's keys: one search on the store at a time, each key replacing
// the text waiting, so the texts in between are never searched and only the
// newest text's rows are found.
TEST_F(SearchSchedulerTest, TheNewestTextWinsWithOneSearchOnTheStoreAtATime) {
    for (const char* keys : {"5", "50", "501", "5012"})
        search(keys);
    EXPECT_EQ(textsRun(), Texts{"5"});
    // Replaced before their turn: dropped at once, never run.
    EXPECT_EQ(answers(), (Texts{"50:dropped", "501:dropped"}));
    m_store.release(0);
    EXPECT_EQ(textsRun(), (Texts{"5", "5012"}));
    search("50123");
    m_store.release(1);
    m_store.release(2);
    EXPECT_EQ(textsRun(), (Texts{"5", "5012", "50123"}));
    EXPECT_EQ(answers(), (Texts{"50:dropped", "501:dropped", "5:dropped", "5012:dropped", "50123:found:50123"}));
    EXPECT_EQ(m_store.mostAtOnce, 1);
    EXPECT_FALSE(m_scheduler.isSearching());
}

// The search running gives way once a newer text waits: it is stopped, and
// what it answers is dropped whole, never taken for a search that found
// nothing, be it stopped (the local store) or run through (SQL Server), with
// rows or without.
TEST_F(SearchSchedulerTest, AnOutdatedSearchIsStoppedAndItsAnswerDroppedWhole) {
    struct Case {
        bool heedsStop;
        const char* text;
    };
    for (const Case& c : {Case{true, "nothing"}, Case{false, "nothing"}, Case{false, "5"}}) {
        SCOPED_TRACE(std::string(c.text) + (c.heedsStop ? " stopped" : " run through"));
        m_store = HeldStore();
        m_store.heedsStop = c.heedsStop;
        m_answers.clear();
        search(c.text);
        const size_t first = m_store.runs.size() - 1;
        EXPECT_FALSE(m_store.runs[first]->stop.stop_requested());
        search("50");
        EXPECT_TRUE(m_store.runs[first]->stop.stop_requested());
        m_store.release(first);
        EXPECT_EQ(answers(), Texts{std::string(c.text) + ":dropped"});
        m_store.release(first + 1);
        EXPECT_EQ(answers(), (Texts{std::string(c.text) + ":dropped", "50:found:50"}));
    }
}

// Enter's look-up goes first: it stops the outdated search running, and the
// text waiting starts only once the look-up has ended. The newest text's
// own search is not stopped by a look-up.
TEST_F(SearchSchedulerTest, EntersLookUpGoesBeforeTheTextWaitingAndNeverStopsTheNewestSearch) {
    search("5");
    m_scheduler.lookupStarted();
    EXPECT_FALSE(m_store.runs[0]->stop.stop_requested());
    m_store.release(0);
    EXPECT_EQ(answers(), Texts{"5:found:5"});
    m_scheduler.lookupEnded();

    search("4");
    m_scheduler.lookupStarted();
    search("48");
    EXPECT_TRUE(m_store.runs[1]->stop.stop_requested());
    m_store.release(1);
    EXPECT_EQ(textsRun(), (Texts{"5", "4"})); // "48" waits for the look-up
    EXPECT_TRUE(m_scheduler.hasWaiting());
    m_scheduler.lookupEnded();
    EXPECT_EQ(textsRun(), (Texts{"5", "4", "48"}));
    m_store.release(2);
    EXPECT_EQ(answers(), (Texts{"5:found:5", "4:dropped", "48:found:48"}));
}

// The pane's newer work (a load, a weighed code) outdates every search:
// the one waiting is dropped unsearched, the one running stopped.
TEST_F(SearchSchedulerTest, NewerWorkOutdatesTheSearchRunningAndTheOneWaiting) {
    search("k");
    search("ka");
    m_scheduler.overtake();
    EXPECT_TRUE(m_store.runs[0]->stop.stop_requested());
    EXPECT_EQ(answers(), Texts{"ka:dropped"});
    m_store.release(0);
    EXPECT_EQ(answers(), (Texts{"ka:dropped", "k:dropped"}));
    EXPECT_EQ(textsRun(), Texts{"k"});
    EXPECT_FALSE(m_scheduler.isSearching());
}

// A store error reaches the caller with its text, and the next text runs.
TEST_F(SearchSchedulerTest, AFailedSearchSaysWhyAndTheTextWaitingRuns) {
    search("a");
    m_scheduler.lookupStarted();
    m_store.release(0, 1);
    m_scheduler.lookupEnded();
    search("b");
    m_store.release(1);
    EXPECT_EQ(answers(), (Texts{"a:failed:disk I/O error", "b:found:b"}));
}

} // namespace
