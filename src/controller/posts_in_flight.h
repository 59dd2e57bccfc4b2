#pragma once

#include "controller/sync_marks.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class EventGate;

// The sales whose post runs in this process, and who waits for them to end.
// A sale is never posted twice at once: a post begins only when none of the
// sale runs.
class PostsInFlight {
public:
    // Marks one sale's post as running for as long as it lives, however the
    // posting coroutine ends.
    class Running {
    public:
        Running(Running&& other) noexcept;
        Running& operator=(Running&&) = delete;
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running();

    private:
        friend class PostsInFlight;
        Running(PostsInFlight& posts, std::string entry) : m_posts(&posts), m_entry(std::move(entry)) {}

        PostsInFlight* m_posts;
        std::string m_entry;
    };

    // The registry of this process.
    static PostsInFlight& shared();

    // The sale's post as running; none when a post of it runs already.
    std::optional<Running> begin(const SaleRef& sale);

    // True while a post of the sale runs.
    bool isPosting(const SaleRef& sale) const;
    // True while any post runs (a post the checkout no longer waits for
    // still reports to the shell when it ends).
    bool anyPosting() const;
    // Completes once no post of the sale runs. The registry must outlive it.
    QCoro::Task<void> whenIdle(SaleRef sale);

private:
    void end(const std::string& entry);

    std::set<std::string> m_running;
    std::map<std::string, std::vector<std::shared_ptr<EventGate>>> m_waiting;
};
