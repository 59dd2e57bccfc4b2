#include "controller/posts_in_flight.h"

#include "printing/event_gate.h"

PostsInFlight::Running::Running(Running&& other) noexcept
    : m_posts(other.m_posts), m_entry(std::move(other.m_entry)) {
    other.m_posts = nullptr;
}

PostsInFlight::Running::~Running() {
    if (m_posts)
        m_posts->end(m_entry);
}

PostsInFlight& PostsInFlight::shared() {
    static PostsInFlight posts;
    return posts;
}

std::optional<PostsInFlight::Running> PostsInFlight::begin(const SaleRef& sale) {
    std::string entry = sale.entry();
    if (!m_running.insert(entry).second)
        return std::nullopt;
    return Running(*this, std::move(entry));
}

bool PostsInFlight::isPosting(const SaleRef& sale) const {
    return m_running.count(sale.entry()) > 0;
}

bool PostsInFlight::anyPosting() const {
    return !m_running.empty();
}

QCoro::Task<void> PostsInFlight::whenIdle(SaleRef sale) {
    const std::string entry = sale.entry();
    while (m_running.count(entry)) {
        auto gate = std::make_shared<EventGate>();
        m_waiting[entry].push_back(gate);
        co_await *gate;
    }
}

void PostsInFlight::end(const std::string& entry) {
    m_running.erase(entry);
    const auto waiters = m_waiting.find(entry);
    if (waiters == m_waiting.end())
        return;
    std::vector<std::shared_ptr<EventGate>> gates = std::move(waiters->second);
    m_waiting.erase(waiters);
    for (const auto& gate : gates)
        gate->open(1);
}
