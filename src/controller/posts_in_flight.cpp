/*
 * Keeps the registry of running sale posts, one entry per sale, keyed by the text of its SaleRef.
 * begin adds the entry and returns a Running, whose destructor calls end to remove it, wake the
 * coroutines suspended in whenIdle and emit changed. The stop and closing flags only keep new
 * posts from beginning; those already running stay registered until their Running is destroyed.
 */
#include "controller/posts_in_flight.h"

#include "api/request_watch.h"
#include "printing/event_gate.h"

PostsInFlight::Running::Running(Running&& other) noexcept
    : m_posts(other.m_posts), m_entry(std::move(other.m_entry)) {
    // The emptied source must not end the post when it is destroyed; begin moves the Running into
    // its optional result, so this happens at each start.
    other.m_posts = nullptr;
}

PostsInFlight::Running::~Running() {
    if (m_posts)
        m_posts->end(m_entry);
}

void PostsInFlight::Running::answered() {
    if (!m_posts)
        return;
    const auto found = m_posts->m_running.find(m_entry);
    // Only the first call for a post emits changed; later ones do nothing.
    if (found == m_posts->m_running.end() || found->second.answered)
        return;
    found->second.answered = true;
    emit m_posts->changed();
}

PostsInFlight& PostsInFlight::shared() {
    static PostsInFlight posts;
    return posts;
}

std::optional<PostsInFlight::Running> PostsInFlight::begin(const SaleRef& sale, RequestWatch* watch,
                                                           bool holdsExit) {
    if (!mayBegin(holdsExit))
        return std::nullopt;
    std::string entry = sale.entry();
    // emplace leaves an existing entry alone and reports false, which is how a second post of the
    // same sale is turned away.
    if (!m_running.emplace(entry, Entry{watch, holdsExit, false}).second)
        return std::nullopt;
    if (watch)
        connect(watch, &RequestWatch::wasWritten, this, &PostsInFlight::changed);
    emit changed();
    return Running(*this, std::move(entry));
}

bool PostsInFlight::isPosting(const SaleRef& sale) const {
    return m_running.count(sale.entry()) > 0;
}

bool PostsInFlight::anyPosting() const {
    return !m_running.empty();
}

bool PostsInFlight::anyHoldingExit() const {
    for (const auto& [entry, running] : m_running)
        if (running.holdsExit)
            return true;
    return false;
}

bool PostsInFlight::anySettling() const {
    for (const auto& [entry, running] : m_running) {
        // An entry without a watch, or whose watch was destroyed, cannot count as on the network
        // and so is settling.
        const bool onTheNetwork = running.watch && running.watch->written() && !running.answered;
        if (!onTheNetwork)
            return true;
    }
    return false;
}

void PostsInFlight::stopUnsent() {
    // Set before the first stop, so that nothing that runs in response to one can begin a new
    // post.
    m_stopped = true;
    // Collected first: a stopped request ends its exchange at once, and the
    // post may end (and leave the registry) within the stop.
    std::vector<QPointer<RequestWatch>> watches;
    for (const auto& [entry, running] : m_running)
        if (running.watch)
            watches.push_back(running.watch);
    // The QPointer is tested again because an earlier stop in this loop may have led to the
    // destruction of a later watch.
    for (const QPointer<RequestWatch>& watch : watches)
        if (watch)
            watch->stop();
}

void PostsInFlight::resetForTests() {
    m_stopped = false;
    m_closing = false;
    m_ended = false;
}

QCoro::Task<void> PostsInFlight::whenIdle(SaleRef sale) {
    const std::string entry = sale.entry();
    // Checked again after each wake-up, because another post of the same sale may have begun
    // before this coroutine resumed.
    while (m_running.count(entry)) {
        auto gate = std::make_shared<EventGate>();
        m_waiting[entry].push_back(gate);
        co_await *gate;
    }
}

void PostsInFlight::end(const std::string& entry) {
    // Removed before the gates open, so that a resumed waiter finds the sale idle.
    m_running.erase(entry);
    const auto waiters = m_waiting.find(entry);
    if (waiters != m_waiting.end()) {
        // The gates are moved out and their map entry erased first, since an opened gate may
        // resume code that waits for the sale again and changes m_waiting.
        std::vector<std::shared_ptr<EventGate>> gates = std::move(waiters->second);
        m_waiting.erase(waiters);
        for (const auto& gate : gates)
            gate->open(1);
    }
    emit changed();
}
