#include "database/claim_gate.h"

ClaimGate& ClaimGate::shared() {
    // Never destroyed: the stores that live as long as the process leave it
    // as they go, after every other static.
    static ClaimGate* const gate = new ClaimGate;
    return *gate;
}

std::string ClaimGate::claimName(bool onSqlServer, long long sellId) {
    return std::string(onSqlServer ? "mssql:" : "sqlite:") + std::to_string(sellId);
}

void ClaimGate::beforeWrite() const {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        throw Closed();
}

void ClaimGate::afterWrite(const std::string& name, bool won, const std::weak_ptr<const void>& owner,
                           GiveBack giveBack) {
    std::lock_guard lock(m_mutex);
    // Closed during the write: the rollback is the give-back.
    if (m_closed)
        throw Closed();
    // A store gone meanwhile gives nothing back.
    if (won && !owner.expired())
        m_untaken[name] = Untaken{owner, std::move(giveBack)};
}

bool ClaimGate::takeOver(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_untaken.erase(name);
    return !m_givenBack.count(name);
}

bool ClaimGate::abandon(const std::string& name) {
    std::lock_guard lock(m_mutex);
    return m_untaken.erase(name) > 0;
}

void ClaimGate::leave(const Owner& owner) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_untaken, [&owner](const auto& entry) {
        const std::weak_ptr<const void>& of = entry.second.owner;
        return !of.owner_before(owner) && !owner.owner_before(of);
    });
}

void ClaimGate::close() {
    std::map<std::string, Untaken> untaken;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        untaken.swap(m_untaken);
        for (const auto& entry : untaken)
            m_givenBack.insert(entry.first);
    }
    // On the main thread, where stores go: one that lives now lives through
    // its give-back.
    for (auto& [name, claim] : untaken)
        if (const Owner owner = claim.owner.lock(); owner && claim.giveBack)
            claim.giveBack();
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
