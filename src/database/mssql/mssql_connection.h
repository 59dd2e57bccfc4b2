#pragma once

#include "database/database_worker.h"
#include "database/mssql/mssql_driver.h"
#include "database/mssql/mssql_error.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

// The one connection to the SQL Server database that the process shares.
// Every SQL Server store holds a reference to it (instance() in the program;
// tests make their own) and tests isConnected() before anything else.
//
// Client operations, all asynchronous; the user-interface thread never waits
// on the database:
// - connect(): opens a new session on a thread of its own and, once it is
//   open, puts it in place of the previous one and answers true. A failure
//   throws MSSQLError and leaves the previous session and the connected flag
//   as they were, so a terminal connected before stays connected.
// - query(): the rows of a statement as JSON text, "" when there are none.
// - statement(): runs a statement that changes data; answers
//   "Success: N rows affected".
// - transaction(fn): runs fn(MSSQLSession&) as ONE job inside BEGIN/COMMIT,
//   rolling back when fn throws, so no statement of another operation can
//   fall between its statements. fn runs on the worker thread: it must not
//   touch widgets or await anything, and gets rows as Rows (Json objects).
// query, statement and transaction are tasks that start at once; their jobs
// run one at a time on the connection's own worker thread, in the order the
// calls were made; values are always bound to
// "?" placeholders. Their failures throw MSSQLError whose what() is the
// cleaned driver text.
class MSSQLConnection {
public:
    // The process-wide connection, with the ODBC driver.
    static MSSQLConnection& instance();

    explicit MSSQLConnection(std::shared_ptr<MSSQLDriver> driver);
    ~MSSQLConnection();
    MSSQLConnection(const MSSQLConnection&) = delete;
    MSSQLConnection& operator=(const MSSQLConnection&) = delete;

    bool isConnected() const { return m_connected.load(); }

    // server: the address, a comma and the port; loginTimeout: seconds as text ("30").
    QCoro::Task<bool> connect(std::string server, std::string database, std::string user,
                              std::string password, std::string loginTimeout);
    QCoro::Task<std::string> query(std::string sql, SqlArgs args = {});
    QCoro::Task<std::string> statement(std::string sql, SqlArgs args = {});

    template <typename F> auto transaction(F fn) -> QCoro::Task<decltype(fn(std::declval<MSSQLSession&>()))> {
        using R = decltype(fn(std::declval<MSSQLSession&>()));
        DbCall<R> call(
            [this, fn = std::move(fn)]() mutable -> R {
                MSSQLSession& session = currentSession();
                session.begin();
                try {
                    if constexpr (std::is_void_v<R>) {
                        fn(session);
                        session.commit();
                    } else {
                        R result = fn(session);
                        session.commit();
                        return result;
                    }
                } catch (...) {
                    try {
                        session.rollback();
                    } catch (...) {
                    }
                    throw;
                }
            },
            m_worker.get());
        co_return co_await call;
    }

    // Tests: the driver used by later connects, and a way back to the state
    // of a new process (no session, not connected).
    void setDriver(std::shared_ptr<MSSQLDriver> driver);
    void resetForTests();

private:
    // Only on the worker thread.
    MSSQLSession& currentSession();

    std::shared_ptr<MSSQLDriver> m_driver;
    std::shared_ptr<MSSQLSession> m_session; // touched only on m_worker
    std::atomic<bool> m_connected{false};
    std::unique_ptr<DatabaseWorker> m_worker;
    std::unique_ptr<DatabaseWorker> m_loginWorker; // a slow login never holds up statements
};
