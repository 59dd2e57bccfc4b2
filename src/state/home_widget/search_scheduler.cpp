/*
 * Runs one search at a time with at most one more waiting. Each search() or overtake() raises the
 * generation, which outdates the jobs before it; the running one is asked to stop but keeps its
 * slot until its coroutine ends. run() then frees the slot, starts what waits and reports the
 * answer.
 */
#include "state/home_widget/search_scheduler.h"

#include <QPointer>

#include <exception>

SearchScheduler::SearchScheduler(Search search, QObject* parent)
    : QObject(parent), m_search(std::move(search)) {}

void SearchScheduler::search(std::string text, Done done) {
    auto job = std::make_shared<Job>();
    job->generation = ++m_generation;
    job->text = std::move(text);
    job->done = std::move(done);
    const std::shared_ptr<Job> replaced = std::move(m_waiting);
    m_waiting = std::move(job);
    stopOutdated();
    if (replaced)
        replaced->done({}); // overtaken before it ran: never searched
    startWaiting();
}

void SearchScheduler::overtake() {
    ++m_generation;
    const std::shared_ptr<Job> replaced = std::move(m_waiting);
    stopOutdated();
    if (replaced)
        replaced->done({});
}

void SearchScheduler::lookupStarted() {
    ++m_lookups;
}

void SearchScheduler::lookupEnded() {
    // An end without its start must not take the count below 0, where the next look-up would no
    // longer hold the searches.
    if (m_lookups > 0)
        --m_lookups;
    startWaiting();
}

void SearchScheduler::stopOutdated() {
    if (m_running && m_running->generation != m_generation)
        m_running->stop.request_stop();
}

void SearchScheduler::startWaiting() {
    if (m_running || m_lookups > 0 || !m_waiting)
        return;
    m_running = std::move(m_waiting);
    run(m_running);
}

QCoro::Task<void> SearchScheduler::run(std::shared_ptr<Job> job) {
    QPointer<SearchScheduler> self(this);
    Answer answer;
    try {
        std::optional<Products> found = co_await m_search(job->text, job->stop.get_token());
        if (found) {
            answer.outcome = Outcome::found;
            answer.products = std::move(*found);
        }
    } catch (const std::exception& e) {
        answer.outcome = Outcome::failed;
        answer.error = e.what();
    }
    if (!self)
        co_return;
    // A store that runs every search through answers late what is outdated.
    if (job->generation != m_generation && answer.outcome == Outcome::found)
        answer = Answer{};
    // The slot is freed before done is called, so a done that hands in a new text finds the
    // scheduler ready for it.
    m_running.reset();
    startWaiting();
    job->done(std::move(answer));
}
