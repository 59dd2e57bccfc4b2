#pragma once

#include "api/connectivity_monitor.h"

#include <functional>
#include <map>

// A connectivity monitor the test drives: a current value it sets, and
// reports handed to every subscription not yet cancelled.
class FakeConnectivity : public ConnectivityMonitor {
public:
    Connectivity current() override {
        ++m_currentCalls;
        return m_current;
    }
    int subscribe(std::function<void(const Connectivity&)> onChange) override {
        m_listeners.emplace(++m_lastId, std::move(onChange));
        return m_lastId;
    }
    void cancel(int subscription) override { m_listeners.erase(subscription); }

    void set(Connectivity connectivity) { m_current = std::move(connectivity); }
    // Reports a change as the platform would (the current value follows it).
    void report(Connectivity connectivity) {
        m_current = connectivity;
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners)
            listener(connectivity);
    }
    int subscribers() const { return static_cast<int>(m_listeners.size()); }
    int currentCalls() const { return m_currentCalls; }

private:
    Connectivity m_current{ConnectivityKind::wifi};
    int m_lastId = 0;
    int m_currentCalls = 0;
    std::map<int, std::function<void(const Connectivity&)>> m_listeners;
};
