#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

// The claims of sales for posts that this process writes, as the program
// ends. A claim's write runs as a job on its store's thread and its post
// resumes on the main thread afterwards; once the event loop has ended the
// post never resumes, and a claim written then would read "sent, answer
// unknown" though nothing left. So the write passes this gate: once closed,
// no claim is written (its transaction rolls back), and a claim written
// before that whose post has not taken it over is given back. Each claim
// belongs to the store that wrote it: a store that goes takes its claims out
// of the gate, and nothing is given back through it after.
class ClaimGate {
public:
    // Queues the release of one claim on its store's thread.
    using GiveBack = std::function<void()>;
    // What a store holds for as long as it lives; its claims name it.
    using Owner = std::shared_ptr<const void>;

    // The gate of this process.
    static ClaimGate& shared();
    // A sale's name among the claims (and the posts running): its store
    // family and its id, as the ids of the two families overlap.
    static std::string claimName(bool onSqlServer, long long sellId);

    // In the claim's transaction on the store's thread, before its write:
    // throws Closed once the gate is closed.
    void beforeWrite() const;
    // In the same transaction after the write: a claim `won` is held under
    // `name`, for `owner`, until its post takes it over. Throws Closed when
    // the gate closed meanwhile, so the transaction rolls back.
    void afterWrite(const std::string& name, bool won, const std::weak_ptr<const void>& owner,
                    GiveBack giveBack);
    // The post resumed with its claim and is about to send: from now on it
    // answers for the claim. False when the gate closed first and gave the
    // claim back: the post must not leave, nor release it again (another
    // till may hold it by then).
    bool takeOver(const std::string& name);
    // The post ends without taking its claim over (the claim could not be
    // read back): the claim leaves the gate; true when it was there, and the
    // post then gives it back itself.
    bool abandon(const std::string& name);
    // The store goes: its claims leave the gate.
    void leave(const Owner& owner);
    // The program ends: no claim is written from now on, and each written
    // but not taken over is given back, by the store that wrote it while it
    // lives.
    void close();
    bool closed() const;
    // A test's program starts anew: open, and holding no claim.
    void reopenForTests();

    // What a claim write refused by a closed gate throws.
    struct Closed : std::runtime_error {
        Closed() : std::runtime_error("the till was closed before the send was recorded") {}
    };

private:
    mutable std::mutex m_mutex;
    bool m_closed = false;
    struct Untaken {
        std::weak_ptr<const void> owner;
        GiveBack giveBack;
    };
    std::map<std::string, Untaken> m_untaken;
    std::set<std::string> m_givenBack;
};
