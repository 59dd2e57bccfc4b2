#pragma once

#include "controller/sync_marks.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class EventGate;
class RequestWatch;

// The sales whose post runs in this process, and who waits for them to end.
// A sale is never posted twice at once: a post begins only when none of the
// sale runs. From the till's first close only the posts that hold its exit
// (a checkout's) begin; the close waits for those and, as it ends, stops
// every post whose request has not left; from then on no post begins, so no
// claim is written as the program exits.
class PostsInFlight : public QObject {
    Q_OBJECT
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

        // The post's answer came (or it ended without one): what is left is
        // marking the sale here.
        void answered();

    private:
        friend class PostsInFlight;
        Running(PostsInFlight& posts, std::string entry) : m_posts(&posts), m_entry(std::move(entry)) {}

        PostsInFlight* m_posts;
        std::string m_entry;
    };

    // The registry of this process.
    static PostsInFlight& shared();

    // The sale's post as running, its request followed by `watch` (which
    // must outlive the Running); none when a post of it runs already, or
    // once the unsent posts were stopped (stopped()), nor while the till is
    // closing unless it holds the close. `holdsExit`: closing the till waits
    // for its answer.
    std::optional<Running> begin(const SaleRef& sale, RequestWatch* watch = nullptr, bool holdsExit = false);

    // True while a post of the sale runs.
    bool isPosting(const SaleRef& sale) const;
    // True while any post runs (a post the checkout no longer waits for
    // still reports to the shell when it ends).
    bool anyPosting() const;
    // True while a post runs that closing the till waits for.
    bool anyHoldingExit() const;
    // True while a post runs that is not waiting on the network: one whose
    // request has not left (or was stopped), or one marking its answer. It
    // ends by itself shortly, its marks written.
    bool anySettling() const;
    // Stops every running post whose request's first bytes were not written:
    // it does not leave, and its claim is given back. No post begins after
    // it: the till is closing.
    void stopUnsent();
    // True once stopUnsent() was called.
    bool stopped() const { return m_stopped; }
    // The till's first close: from now on only a post that holds the close
    // begins.
    void beginClosing() { m_closing = true; }
    bool closing() const { return m_closing; }
    // The close has ended: the program ends in this turn of its loop. A
    // post answered now writes no marks it could not finish.
    void markEnded() { m_ended = true; }
    bool ended() const { return m_ended; }
    // Whether a post (holding the close or not) may begin now.
    bool mayBegin(bool holdsExit) const { return !m_stopped && (!m_closing || holdsExit); }
    // A test's program starts anew: not stopped, closing nor ended.
    void resetForTests();
    // Completes once no post of the sale runs. The registry must outlive it.
    QCoro::Task<void> whenIdle(SaleRef sale);

signals:
    // A post began, left, was answered or ended.
    void changed();

private:
    struct Entry {
        QPointer<RequestWatch> watch;
        bool holdsExit = false;
        bool answered = false;
    };

    void end(const std::string& entry);

    std::map<std::string, Entry> m_running;
    std::map<std::string, std::vector<std::shared_ptr<EventGate>>> m_waiting;
    bool m_stopped = false;
    bool m_closing = false;
    bool m_ended = false;
};
