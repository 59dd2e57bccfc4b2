#pragma once

#include "database/mssql/mssql_driver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One call that reached a session.
struct RecordedCall {
    enum class Kind { Query, Execute, Begin, Commit, Rollback };
    int session = 0; // 1 for the first session opened through the recorder, ...
    Kind kind = Kind::Query;
    std::string sql;
    SqlArgs args;
    std::string error; // the cleaned error text when the call failed
    bool isStatement() const { return kind == Kind::Query || kind == Kind::Execute; }
};

// Decorates a driver: every call of its sessions is recorded with its values,
// so tests can check what the stores send (TOP 200, ORDER BY id DESC, bound
// values, one transaction), and a hook can hold a session at a chosen moment
// to interleave two terminals. Works over the stand-in and the ODBC driver alike.
class RecordingMSSQLDriver : public MSSQLDriver {
public:
    explicit RecordingMSSQLDriver(std::shared_ptr<MSSQLDriver> inner);

    std::unique_ptr<MSSQLSession> open(const MSSQLLogin& login) override;

    std::vector<RecordedCall> calls() const;
    // The query and execute calls only.
    std::vector<RecordedCall> statements() const;
    void clear();

    // Runs on the connection's worker right after each call (also a failed
    // one), before the store sees the answer.
    using Hook = std::function<void(const RecordedCall&)>;
    void setAfterCall(Hook hook);
    // Runs on the connection's worker right before each call reaches the
    // session (the call is not recorded yet and has no error).
    void setBeforeCall(Hook hook);

    // The statements, one per line, with their values: for review.
    std::string listing() const;

private:
    friend class RecordingSession;
    void record(const RecordedCall& call);
    void announce(const RecordedCall& call);

    std::shared_ptr<MSSQLDriver> m_inner;
    mutable std::mutex m_mutex;
    std::vector<RecordedCall> m_calls;
    Hook m_hook;
    Hook m_before;
    int m_sessions = 0;
};
