#pragma once

#include "model/product_model.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The product pane's searches on the store, one at a time, so a scanner's
// keys never queue a search per key on the one database worker.
//
// A text handed in while a search runs waits for its turn; a newer text
// takes its place, and the one replaced is never searched. The search
// running is stopped once it is outdated (a newer text, or the pane's newer
// work such as a load, came after it), where the store can stop it (the
// local store; SQL Server runs it to its end), and its answer is dropped
// whole: a stopped search never counts as one that found nothing. The
// newest text's search is never stopped. Look-ups that go first (Enter's)
// hold every search waiting until they end.
class SearchScheduler : public QObject {
    Q_OBJECT
public:
    using Products = std::vector<ProductModel>;
    // The store's search of a text: its products, none when `stop` stopped
    // it under way. The stores answer their own errors with no products (and
    // a console line); what a search throws (a damaged file) is a failure.
    using Search =
        std::function<QCoro::Task<std::optional<Products>>(std::string text, std::stop_token stop)>;

    enum class Outcome {
        found,   // the newest text's answer
        dropped, // outdated: never run, stopped, or answered too late
        failed,  // the search threw
    };
    struct Answer {
        Outcome outcome = Outcome::dropped;
        Products products; // when found
        std::string error; // when failed
    };
    // Called once for every text handed in, on the event loop.
    using Done = std::function<void(Answer)>;

    explicit SearchScheduler(Search search, QObject* parent = nullptr);

    // Searches the text in its turn; every text handed in before is outdated.
    void search(std::string text, Done done);
    // Newer work than every search handed in so far: they are all outdated.
    void overtake();
    // Enter's look-up: no search starts while one runs.
    void lookupStarted();
    void lookupEnded();

    bool isSearching() const { return m_running != nullptr; }
    bool hasWaiting() const { return m_waiting != nullptr; }

private:
    struct Job {
        long long generation = 0;
        std::string text;
        Done done;
        std::stop_source stop;
    };

    // The job waiting starts when nothing runs and no look-up holds it.
    void startWaiting();
    QCoro::Task<void> run(std::shared_ptr<Job> job);
    // The job running is outdated from now on: it gives way.
    void stopOutdated();

    Search m_search;
    long long m_generation = 0;
    int m_lookups = 0;
    std::shared_ptr<Job> m_running;
    std::shared_ptr<Job> m_waiting;
};
