#include "database/claim_gate.h"

#include <vector>

ClaimGate& ClaimGate::shared() {
    static ClaimGate gate;
    return gate;
}

void ClaimGate::beforeWrite() const {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        throw Closed();
}

void ClaimGate::afterWrite(const std::string& name, bool won, GiveBack giveBack) {
    std::lock_guard lock(m_mutex);
    // Closed during the write: the rollback is the give-back.
    if (m_closed)
        throw Closed();
    if (won)
        m_untaken[name] = std::move(giveBack);
}

bool ClaimGate::takeOver(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_untaken.erase(name);
    return !m_givenBack.count(name);
}

void ClaimGate::close() {
    std::map<std::string, GiveBack> untaken;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        untaken.swap(m_untaken);
        for (const auto& entry : untaken)
            m_givenBack.insert(entry.first);
    }
    for (auto& [name, giveBack] : untaken)
        if (giveBack)
            giveBack();
}

bool ClaimGate::closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void ClaimGate::reopenForTests() {
    std::lock_guard lock(m_mutex);
    m_closed = false;
    m_untaken.clear();
    m_givenBack.clear();
}
