/*
 * Wraps a driver so that each session call goes through one template, which announces it, runs the
 * inner call and records the outcome. Sessions write to the driver's single list under its mutex,
 * so calls of several sessions stand in the order they were recorded, not started. Sessions refer
 * back to the driver, which must therefore outlive them.
 */
#include "recording_mssql_driver.h"

#include "database/mssql/mssql_error.h"

class RecordingSession : public MSSQLSession {
public:
    RecordingSession(RecordingMSSQLDriver& driver, std::unique_ptr<MSSQLSession> inner, int id)
        : m_driver(driver), m_inner(std::move(inner)), m_id(id) {}

    Rows query(const std::string& sql, const SqlArgs& args) override {
        return call(RecordedCall::Kind::Query, sql, args, [&] { return m_inner->query(sql, args); });
    }
    long long execute(const std::string& sql, const SqlArgs& args) override {
        return call(RecordedCall::Kind::Execute, sql, args, [&] { return m_inner->execute(sql, args); });
    }
    void begin() override {
        // The comma expression turns a void call into an int 0, because call() stores the result
        // of its work in a variable.
        call(RecordedCall::Kind::Begin, {}, {}, [&] { return (m_inner->begin(), 0); });
    }
    void commit() override {
        call(RecordedCall::Kind::Commit, {}, {}, [&] { return (m_inner->commit(), 0); });
    }
    void rollback() override {
        call(RecordedCall::Kind::Rollback, {}, {}, [&] { return (m_inner->rollback(), 0); });
    }

private:
    // The announced copy has no error yet; the recorded one carries the exception's text if the
    // work failed.
    template <typename F>
    auto call(RecordedCall::Kind kind, const std::string& sql, const SqlArgs& args, F work)
        -> decltype(work()) {
        RecordedCall recorded{m_id, kind, sql, args, {}};
        m_driver.announce(recorded);
        try {
            auto result = work();
            m_driver.record(recorded);
            return result;
        } catch (const std::exception& e) {
            recorded.error = e.what();
            m_driver.record(recorded);
            // Rethrows the original exception, so the store sees the same error type as without
            // the recorder.
            throw;
        }
    }

    RecordingMSSQLDriver& m_driver;
    std::unique_ptr<MSSQLSession> m_inner;
    int m_id;
};

RecordingMSSQLDriver::RecordingMSSQLDriver(std::shared_ptr<MSSQLDriver> inner) : m_inner(std::move(inner)) {}

std::unique_ptr<MSSQLSession> RecordingMSSQLDriver::open(const MSSQLLogin& login) {
    // Opened before the lock is taken, so a slow login does not hold up recording. A login that
    // throws uses up no session number.
    auto inner = m_inner->open(login);
    std::lock_guard lock(m_mutex);
    return std::make_unique<RecordingSession>(*this, std::move(inner), ++m_sessions);
}

// The call is stored first, so the hook already finds it in calls(). The hook is copied and run
// after the mutex is released: it may block one session while others go on, or read the recorder
// itself, without a deadlock.
void RecordingMSSQLDriver::record(const RecordedCall& call) {
    Hook hook;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        hook = m_hook;
    }
    if (hook)
        hook(call);
}

std::vector<RecordedCall> RecordingMSSQLDriver::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<RecordedCall> RecordingMSSQLDriver::statements() const {
    std::vector<RecordedCall> out;
    for (auto& c : calls())
        if (c.isStatement())
            out.push_back(c);
    return out;
}

void RecordingMSSQLDriver::clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void RecordingMSSQLDriver::setAfterCall(Hook hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

void RecordingMSSQLDriver::setBeforeCall(Hook hook) {
    std::lock_guard lock(m_mutex);
    m_before = std::move(hook);
}

void RecordingMSSQLDriver::announce(const RecordedCall& call) {
    Hook hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_before;
    }
    if (hook)
        hook(call);
}

// The "continue" statements belong to the loop, so transaction calls print one line each. A query
// with the value 5 prints its SQL, then "-- values: 5" on an indented line.
std::string RecordingMSSQLDriver::listing() const {
    std::string out;
    for (const auto& c : calls()) {
        switch (c.kind) {
        case RecordedCall::Kind::Begin:
            out += "BEGIN TRANSACTION\n";
            continue;
        case RecordedCall::Kind::Commit:
            out += "COMMIT\n";
            continue;
        case RecordedCall::Kind::Rollback:
            out += "ROLLBACK\n";
            continue;
        default:
            break;
        }
        out += c.sql;
        if (!c.args.empty()) {
            out += "\n    -- values:";
            for (const auto& a : c.args)
                out += " " + a.dump();
        }
        if (!c.error.empty())
            out += "\n    -- failed: " + c.error;
        out += "\n";
    }
    return out;
}
