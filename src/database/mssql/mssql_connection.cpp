/*
 * Runs SQL Server work away from the calling thread and brings the result back to the awaiting
 * coroutine. Logins run on one worker, statements and session changes on another, so m_session
 * needs no lock. A connect first opens a session, then swaps it in as a job of the statement
 * worker; query and statement use whichever session is current when their job runs.
 */
#include "database/mssql/mssql_connection.h"

#include "database/mssql/mssql_values.h"
#include "database/mssql/odbc_driver.h"

MSSQLConnection& MSSQLConnection::instance() {
    // Built on the first call; C++ makes that initialisation happen once even when threads race
    // for it.
    static MSSQLConnection connection(std::make_shared<OdbcDriver>());
    return connection;
}

MSSQLConnection::MSSQLConnection(std::shared_ptr<MSSQLDriver> driver)
    : m_driver(std::move(driver)), m_worker(std::make_unique<DatabaseWorker>()),
      m_loginWorker(std::make_unique<DatabaseWorker>()) {}

MSSQLConnection::~MSSQLConnection() {
    m_loginWorker.reset();
    // The session goes on the thread that used it; the worker finishes its
    // queue before it stops.
    m_worker->runBlocking([this] { m_session.reset(); });
    m_worker.reset();
}

MSSQLSession& MSSQLConnection::currentSession() {
    // Thrown inside a job, so it reaches the caller at the co_await of query, statement or
    // transaction.
    if (!m_session)
        throw MSSQLError("Not connected to the database.");
    return *m_session;
}

QCoro::Task<bool> MSSQLConnection::connect(std::string server, std::string database, std::string user,
                                           std::string password, std::string loginTimeout) {
    MSSQLLogin login{std::move(server), std::move(database), std::move(user), std::move(password), 30};
    try {
        // Text that stoi cannot read, such as "" or "abc", leaves the 30 seconds set above in
        // place.
        login.loginTimeoutSeconds = std::stoi(loginTimeout);
    } catch (const std::exception&) {
    }
    // The job shares ownership of the driver, so a setDriver during a slow login cannot destroy
    // the one in use.
    std::shared_ptr<MSSQLDriver> driver = m_driver;
    DbCall<std::shared_ptr<MSSQLSession>> opening(
        [driver, login]() -> std::shared_ptr<MSSQLSession> { return driver->open(login); },
        m_loginWorker.get());
    // A failed login throws here, before the take-over is queued, which is why the previous
    // session and the flag stay untouched.
    std::shared_ptr<MSSQLSession> opened = co_await opening;
    // The new session takes over on the worker, between two jobs, never inside one.
    DbCall<void> takeOver(
        [this, opened]() mutable {
            // After the swap this lambda's copy holds the previous session, which is what the
            // reset below lets go of.
            std::swap(m_session, opened);
            // Set after the swap, so whoever sees the flag turn true finds a session in place.
            m_connected = true;
            opened.reset(); // the previous session closes here, on its own thread
        },
        m_worker.get());
    co_await takeOver;
    co_return true;
}

QCoro::Task<std::string> MSSQLConnection::query(std::string sql, SqlArgs args) {
    DbCall<std::string> call(
        [this, sql = std::move(sql), args = std::move(args)] {
            // The conversion to text is part of the job too, so large answers do not hold up the
            // awaiting thread.
            return MSSQLValues::answerText(currentSession().query(sql, args));
        },
        m_worker.get());
    co_return co_await call;
}

QCoro::Task<std::string> MSSQLConnection::statement(std::string sql, SqlArgs args) {
    DbCall<std::string> call(
        [this, sql = std::move(sql), args = std::move(args)] {
            return MSSQLValues::statementAnswer(currentSession().execute(sql, args));
        },
        m_worker.get());
    co_return co_await call;
}

void MSSQLConnection::setDriver(std::shared_ptr<MSSQLDriver> driver) {
    // An open session stays in use; the new driver matters from the next connect on.
    m_driver = std::move(driver);
}

void MSSQLConnection::resetForTests() {
    // Goes through the worker because m_session is touched there, and waits, so the session is
    // gone before the flag is cleared.
    m_worker->runBlocking([this] { m_session.reset(); });
    m_connected = false;
}
