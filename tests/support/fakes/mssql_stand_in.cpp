#include "mssql_stand_in.h"

#include "mssql_schema_script.h"
#include "tsql_translator.h"

#include "database/mssql/mssql_values.h"
#include "helpers/clock.h"

#include <QString>

#include <sqlite3.h>

#include <QCryptographicHash>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct MSSQLStandIn::State {
    std::string path;
    std::string databaseName;
    const MSSQLSchemaScript& schema = MSSQLSchemaScript::shipped();
    // Built from schema, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    TsqlTranslator translator{schema};

    // Guards the plain fields below; the two atomics are read and written without it.
    mutable std::mutex mutex;
    std::optional<MSSQLError> loginFailure;
    std::vector<MSSQLLogin> logins;
    std::vector<std::string> rejections;
    bool identityInsertAllowed = true;

    // Whether sp_getapplock locks at all (tests switch it off to show what
    // the lock prevents).
    std::atomic<bool> applicationLocking{true};
    // Pause between a transaction's reads and its first write, which gives other sessions time to
    // commit in between. Zero means no pause.
    std::atomic<long long> firstWriteDelayMs{0};
    // INSERTs left before the link is lost; none while it holds.
    std::optional<long long> insertsBeforeLoss;
};

namespace {

using State = MSSQLStandIn::State;

// ---- Functions and collation that make SQLite answer like SQL Server ----

QString sqlText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Drops blanks only, not tabs or line ends. An all-blank text becomes empty.
QString trimmedRight(QString s) {
    while (!s.isEmpty() && s.back() == ' ')
        s.chop(1);
    return s;
}

// Case-insensitive, trailing blanks ignored: SQL Server's usual collation.
int compareNoCase(void*, int aLength, const void* a, int bLength, const void* b) {
    // SQLite passes the lengths because the texts need not end in a zero byte. 'Anna  ' and 'anna'
    // both come down to the same text here and compare as 0, so they also collide in a key that
    // uses this collation.
    const QString left = trimmedRight(QString::fromUtf8(static_cast<const char*>(a), aLength));
    const QString right = trimmedRight(QString::fromUtf8(static_cast<const char*>(b), bLength));
    const int byCase = left.compare(right, Qt::CaseInsensitive);
    return byCase < 0 ? -1 : byCase > 0 ? 1 : 0;
}

// T-SQL LIKE: % and _, [set], [a-z], [^set], an optional ESCAPE character,
// compared without regard to case.
bool likeMatch(const QString& p, qsizetype pi, const QString& v, qsizetype vi, QChar escape) {
    // Expects pattern, value and escape already case-folded by like(), as characters are compared
    // exactly here. Pattern and value advance together; only % needs to try several positions.
    while (pi < p.size()) {
        const QChar c = p[pi];
        // Tested before the wildcards, so an escaped one counts as itself: with '!' as escape,
        // 50!% matches just the text 50%. An escape character at the very end of the pattern has
        // nothing to escape and is compared like any other.
        if (!escape.isNull() && c == escape && pi + 1 < p.size()) {
            if (vi >= v.size() || v[vi] != p[pi + 1])
                return false;
            pi += 2;
            ++vi;
            continue;
        }
        if (c == '%') {
            // A run of % means the same as a single one; skipping it here saves a nested search
            // for each of them.
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            // Tries the rest of the pattern at each later position until one fits. For %b on abb,
            // position 1 matches b but leaves a b over, so the search goes on and succeeds at
            // position 2.
            for (qsizetype k = vi; k <= v.size(); ++k)
                if (likeMatch(p, pi, v, k, escape))
                    return true;
            return false;
        }
        if (vi >= v.size())
            return false;
        if (c == '_') {
            ++pi;
            ++vi;
            continue;
        }
        if (c == '[') {
            // The search starts two characters on, so a ] right after the bracket belongs to the
            // set: []] matches a ]. With no closing bracket the [ falls through and is compared as
            // an ordinary character.
            const qsizetype close = p.indexOf(']', pi + 2);
            if (close > 0) {
                qsizetype k = pi + 1;
                const bool negate = p[k] == '^';
                if (negate)
                    ++k;
                bool found = false;
                for (; k < close; ++k) {
                    // A range needs both of its ends before the closing bracket. In [a-z] the
                    // bracket closes at 4 and k is 1, so 3 < 4 makes a range; in [a-] it closes at
                    // 3, and a and - are taken as two single characters.
                    if (k + 2 < close && p[k + 1] == '-') {
                        found = found || (v[vi] >= p[k] && v[vi] <= p[k + 2]);
                        k += 2;
                    } else {
                        found = found || v[vi] == p[k];
                    }
                }
                // Covers both misses: a plain set without the character and a negated set with it.
                if (found == negate)
                    return false;
                pi = close + 1;
                ++vi;
                continue;
            }
        }
        if (c != v[vi])
            return false;
        ++pi;
        ++vi;
    }
    // The pattern is used up, so the value must be too: ab does not match abc. Trailing blanks
    // count here, unlike in compareNoCase().
    return vi == v.size();
}

// Replaces SQLite's own LIKE, whose operator calls the function of this name. NULL on either side
// gives NULL, so a WHERE condition on it does not hold.
void like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // SQLite calls like(pattern, value[, escape]).
    const QString pattern = sqlText(argv[0]).toCaseFolded();
    const QString value = sqlText(argv[1]).toCaseFolded();
    QChar escape;
    if (argc == 3) {
        const QString e = sqlText(argv[2]);
        // A NULL escape reads as an empty text and ends up here as well.
        if (e.size() != 1) {
            sqlite3_result_error(context, "The invalid escape character was specified in a LIKE predicate.",
                                 -1);
            return;
        }
        // Folded like the pattern, or an upper-case letter used as escape would never be found in
        // it.
        escape = e.toCaseFolded()[0];
    }
    sqlite3_result_int(context, likeMatch(pattern, 0, value, 0, escape) ? 1 : 0);
}

// Gives the application clock's local time as text. SQLITE_TRANSIENT makes SQLite copy it, which
// is needed because the string dies on return.
void getDate(sqlite3_context* context, int, sqlite3_value**) {
    const std::string now = Clock::localNow().toSpaced();
    sqlite3_result_text(context, now.c_str(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
}

// NULL passes, leaving nullability to the column's NOT NULL; numbers and blobs fail. Text passes
// if MSSQLValues can read it as a date-time. A failed check comes back through mapError() as error
// 241.
void isDateTime(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_NULL);
        return;
    }
    const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                           sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(context, MSSQLValues::dateTimeText(text).has_value());
}

// Leaves trailing blanks out of the count, so 'ab  ' gives 2. The length is in UTF-16 units: a
// character outside the basic plane counts as 2.
void len(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, trimmedRight(sqlText(argv[0])).size());
}

void isNull(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// Functions and collation belong to a connection, not to the file, so each connection to the
// database has to be opened here for the schema and the translated SQL to work.
// SQLITE_OPEN_NOMUTEX means that a connection must not be used by two threads at once.
sqlite3* openDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "cannot open";
        // A failed open can still leave a handle that must be closed, but only after its message
        // has been copied.
        sqlite3_close_v2(db);
        throw std::runtime_error("stand-in: " + message);
    }
    sqlite3_extended_result_codes(db, 1);
    // A writer waits up to 10 seconds for another one before SQLite reports busy, which mapError()
    // turns into error 1222.
    sqlite3_busy_timeout(db, 10000);
    // A "double-quoted" text is a name in T-SQL, never a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    const int deterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_collation(db, "TSQL_CI", SQLITE_UTF8, nullptr, compareNoCase);
    // SQLite looks functions up by name and argument count, so LIKE with and without ESCAPE need
    // one entry each.
    sqlite3_create_function(db, "like", 2, deterministic, nullptr, like, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, deterministic, nullptr, like, nullptr, nullptr);
    // Not marked deterministic: SQLite could otherwise reuse an earlier result although the clock
    // has moved on.
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, getDate, nullptr, nullptr);
    sqlite3_create_function(db, "pos_is_datetime", 1, deterministic, nullptr, isDateTime, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, deterministic, nullptr, len, nullptr, nullptr);
    sqlite3_create_function(db, "isnull", 2, deterministic, nullptr, isNull, nullptr, nullptr);
    // With a write-ahead log, readers go on seeing the last committed state while another
    // connection holds a write transaction.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Test data need not survive a power cut.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return db;
}

// For set-up and bulk writing, not for a session's statements: failures are a plain runtime_error,
// not an MSSQLError. The message belongs to the caller and is freed once copied.
void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "failed";
        sqlite3_free(error);
        throw std::runtime_error("stand-in: " + message + " in " + sql);
    }
}

// Binds a JSON value as SQL Server's driver would pass it; false for a list or map.
bool bindValue(sqlite3_stmt* stmt, int at, const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        sqlite3_bind_null(stmt, at);
        return true;
    case Json::value_t::boolean:
        sqlite3_bind_int64(stmt, at, v.get<bool>() ? 1 : 0);
        return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        sqlite3_bind_int64(stmt, at, v.get<long long>());
        return true;
    case Json::value_t::number_float:
        sqlite3_bind_double(stmt, at, v.get<double>());
        return true;
    case Json::value_t::string:
        // The size is passed in bytes, so a zero byte inside the text does not cut it short;
        // SQLite takes its own copy.
        sqlite3_bind_text(stmt, at, v.get_ref<const std::string&>().c_str(),
                          static_cast<int>(v.get_ref<const std::string&>().size()), SQLITE_TRANSIENT);
        return true;
    default:
        return false;
    }
}

[[noreturn]] void serverError(long number, const std::string& message, const std::string& state) {
    throw MSSQLError(std::string(MSSQLStandIn::driverPrefix) + message, number, state);
}

// Strings go without the quotes that dump() would put around them.
std::string valueText(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// SQLite's refusal in SQL Server's words.
[[noreturn]] void mapError(sqlite3* db, const TsqlStatement& st, const SqlArgs& args, const State& state) {
    // Code and message describe the latest call on the connection, so they are fetched before
    // anything else can touch it.
    const int code = sqlite3_extended_errcode(db);
    const std::string message = sqlite3_errmsg(db);
    // Returns what follows the prefix, or an empty text if the prefix is absent. From "UNIQUE
    // constraint failed: Contacts.id" it leaves "Contacts.id", which split() parts into Contacts
    // and id.
    auto after = [&](const std::string& prefix) {
        const auto pos = message.find(prefix);
        return pos == std::string::npos ? std::string() : message.substr(pos + prefix.size());
    };
    auto split = [](const std::string& qualified) {
        const auto dot = qualified.find('.');
        return std::pair(qualified.substr(0, dot), dot == std::string::npos ? "" : qualified.substr(dot + 1));
    };
    auto scriptName = [&](const std::string& table) {
        const auto* t = state.schema.find(table);
        return t ? t->name : table;
    };
    // Finds the value bound to a column; the map is searched by upper-case name. Null if the
    // column got no placeholder or no arguments were passed in, as from end(); the message then
    // shows "?".
    auto argumentOf = [&](const std::string& column) -> const Json* {
        auto it = st.parameterOfColumn.find(QString::fromStdString(column).toUpper().toStdString());
        return it == st.parameterOfColumn.end() || it->second >= static_cast<int>(args.size())
                   ? nullptr
                   : &args[it->second];
    };
    const std::string verb = st.kind == TsqlStatement::Kind::Update ? "UPDATE" : "INSERT";
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: {
        const auto [table, column] = split(after("constraint failed: "));
        const auto* t = state.schema.find(table);
        const Json* value = argumentOf(column);
        serverError(2627,
                    "Violation of PRIMARY KEY constraint '" + (t ? t->primaryKeyName : "PK_" + table) +
                        "'. Cannot insert duplicate key in object 'dbo." + scriptName(table) +
                        "'. The duplicate key value is (" + (value ? valueText(*value) : "?") + ").",
                    "23000");
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        const auto [table, column] = split(after("constraint failed: "));
        serverError(515,
                    "Cannot insert the value NULL into column '" + column + "', table '" +
                        state.databaseName + ".dbo." + scriptName(table) +
                        "'; column does not allow nulls. " + verb + " fails.",
                    "23000");
    }
    // A failed CHECK is reported as text that pos_is_datetime() turned down.
    case SQLITE_CONSTRAINT_CHECK:
        serverError(241, "Conversion failed when converting date and/or time from character string.",
                    "22007");
    case SQLITE_CONSTRAINT_DATATYPE: {
        // "cannot store TEXT value in INTEGER column t.c"
        const bool fromText = message.find("TEXT value") != std::string::npos;
        // SQLite names the column type as declared, hence both spellings. Text such as abc bound
        // for an INTEGER column becomes "Error converting data type nvarchar to bigint."
        const bool intoInteger = message.find("INTEGER column") != std::string::npos ||
                                 message.find("INT column") != std::string::npos;
        serverError(8114,
                    std::string("Error converting data type ") + (fromText ? "nvarchar" : "float") + " to " +
                        (intoInteger ? "bigint" : "float") + ".",
                    "22018");
    }
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_LOCKED:
        serverError(1222, "Lock request time out period exceeded.", "HY000");
    default:
        break;
    }
    // These failures have no code of their own, so the wording has to tell them apart. An empty
    // result from after() means no match and leads on to the next test.
    if (auto table = after("no such table: "); !table.empty())
        serverError(208, "Invalid object name '" + table + "'.", "42S02");
    if (auto column = after("no such column: "); !column.empty())
        serverError(207, "Invalid column name '" + column + "'.", "42S22");
    if (auto column = after(" has no column named "); !column.empty())
        serverError(207, "Invalid column name '" + column + "'.", "42S22");
    if (message.find("syntax error") != std::string::npos) {
        // From near "FROM": syntax error this keeps the text after the first quote and cuts it at
        // the second, leaving FROM.
        const auto near = after("near \"");
        serverError(102, "Incorrect syntax near '" + near.substr(0, near.find('"')) + "'.", "42000");
    }
    // Whatever was not recognised keeps SQLite's own wording, under a general number.
    serverError(50000, message, "HY000");
}

// One connection with two levels of transaction: m_inTransaction is set by begin(),
// m_sqliteTransaction by the first write after it. Application locks and IDENTITY_INSERT are kept
// per session too. The SQLite connection has no mutex, so a session must not be used by two
// threads at once.
class StandInSession : public MSSQLSession {
public:
    explicit StandInSession(std::shared_ptr<State> state)
        : m_state(std::move(state)), m_db(openDatabase(m_state->path)) {}
    // Rolls back first and frees the locks after that, so a session waiting for a lock does not
    // meet this one's open write transaction.
    ~StandInSession() override {
        if (m_sqliteTransaction)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        releaseLocks();
        sqlite3_close_v2(m_db);
    }

    Rows query(const std::string& sql, const SqlArgs& args) override { return run(sql, args).rows; }
    long long execute(const std::string& sql, const SqlArgs& args) override { return run(sql, args).changed; }

    // Sends nothing to SQLite; runOnSqlite() opens the real transaction when a write comes.
    // Transactions do not nest.
    void begin() override {
        if (m_inTransaction)
            serverError(50000, "A transaction is already open on this connection.", "25000");
        m_inTransaction = true;
    }
    void commit() override { end("COMMIT"); }
    void rollback() override { end("ROLLBACK"); }

private:
    // Outcome of a whole batch: the rows of the first statement that yields a result set, and the
    // changes of its writes added up. hasRows tells an empty result set from none at all.
    struct Result {
        Rows rows;
        bool hasRows = false;
        long long changed = 0;
    };

    // Shared end of commit and rollback. Without a write there is no SQLite transaction, and only
    // the locks are left to free.
    void end(const char* how) {
        m_inTransaction = false;
        const bool open = m_sqliteTransaction;
        m_sqliteTransaction = false;
        // Locks go when the transaction ends, whatever happens to the commit.
        struct Release {
            // A destructor does this because mapError() leaves by throwing. It runs after the
            // COMMIT, so the next holder of a lock finds the committed data.
            StandInSession* s;
            ~Release() { s->releaseLocks(); }
        } release{this};
        if (open && sqlite3_exec(m_db, how, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const TsqlStatement none;
            mapError(m_db, none, {}, *m_state);
        }
    }

    void releaseLocks() {
        for (const auto& [resource, fd] : m_heldLocks)
            ::close(fd); // drops the flock
        m_heldLocks.clear();
    }

    // sp_getapplock's answer: 0 granted at once, 1 granted after waiting, -1
    // timed out. The lock is an flock on a file beside the database, so
    // sessions of other processes on the same file wait for it as on one
    // server, and a process that dies lets go of it with its descriptors.
    long long acquire(const std::string& resource, long timeoutMs) {
        // A resource this session already holds is granted again at once. Opening its file a
        // second time would make the session wait for itself, since flock treats separately opened
        // descriptors as rivals even within one process.
        if (!m_state->applicationLocking || m_heldLocks.count(resource))
            return 0;
        const std::string path = lockFilePath(resource);
        // O_CLOEXEC keeps the descriptor out of programs started by this process; an inherited
        // copy would keep the lock held after the session closed its own.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error("stand-in: cannot open the lock file " + path);
        // A negative timeout waits without limit and ignores this deadline. With 0 there is one
        // attempt: if it fails, the deadline has already been reached and the answer is -1.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        bool waited = false;
        // flock waits without a time limit, so a timed wait tries again and again.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Held by someone else or interrupted by a signal: both are worth another try. Other
            // errors would not go away by waiting.
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(fd);
                throw std::runtime_error("stand-in: cannot lock " + path);
            }
            if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return -1;
            }
            waited = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The descriptor stays open until releaseLocks(). The file itself is left in place: if it
        // were removed, two sessions could lock different files under the same name.
        m_heldLocks[resource] = fd;
        return waited ? 1 : 0;
    }

    // One file per resource; its name is a digest, so any resource text makes
    // a plain file name.
    std::string lockFilePath(const std::string& resource) const {
        // The exact bytes are hashed, so resources that differ only in case are different locks.
        const QByteArray digest =
            QCryptographicHash::hash(QByteArray::fromStdString(resource), QCryptographicHash::Sha1).toHex();
        return m_state->path + ".applock-" + digest.toStdString();
    }

    [[noreturn]] void rejected(const std::string& why) {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->rejections.push_back(why);
        }
        std::fprintf(stderr, "[stand-in] %s\n", why.c_str());
        throw MSSQLError("[stand-in] " + why, -1, "TSQL");
    }

    // Runs one batch: check the link, translate, match the placeholders, then carry out the
    // statements in order. A statement that fails ends the batch by throwing.
    Result run(const std::string& sql, const SqlArgs& args) {
        {
            std::lock_guard lock(m_state->mutex);
            // Tested before it is counted down. With 2, two calls that start with INSERT pass (2
            // to 1, 1 to 0) and the next call fails, whatever it is. It goes on failing until
            // loseLinkAfterInserts() sets a new value. A batch counts once, however many INSERTs
            // it holds.
            std::optional<long long>& left = m_state->insertsBeforeLoss;
            if (left && *left <= 0)
                throw MSSQLStandIn::linkLost();
            if (left && sql.rfind("INSERT", 0) == 0)
                --*left;
        }
        std::vector<TsqlStatement> batch;
        // The translator throws two kinds of exception: one for text it does not accept, which is
        // recorded as a rejection, and one for text a server would refuse, which becomes an
        // ordinary server error.
        try {
            batch = m_state->translator.translate(sql);
        } catch (const TsqlRejection& e) {
            rejected(e.what());
        } catch (const TsqlServerError& e) {
            serverError(e.number, e.what(), e.state);
        }
        // Compared for the whole batch before its first statement runs, so a wrong number of
        // values changes nothing.
        size_t placeholders = 0;
        for (const auto& st : batch)
            placeholders += st.parameters;
        if (placeholders != args.size())
            rejected(std::to_string(placeholders) + " placeholders but " + std::to_string(args.size()) +
                     " values in: " + sql);

        Result result;
        // Variables last for this one batch.
        std::map<std::string, Json> variables;
        size_t offset = 0;
        for (const auto& st : batch) {
            // Each statement gets its own slice of the values. If three statements take 0, 2 and 3
            // of five values, the slices start at 0, 0 and 2.
            const SqlArgs mine(args.begin() + static_cast<long>(offset),
                               args.begin() + static_cast<long>(offset + st.parameters));
            offset += st.parameters;
            switch (st.kind) {
            case TsqlStatement::Kind::SetNoCount:
                break;
            case TsqlStatement::Kind::SetIdentityInsert:
                setIdentityInsert(st);
                break;
            case TsqlStatement::Kind::Declare:
                // A declared variable holds null until it is assigned; being in the map is what
                // marks it as declared.
                variables[st.variable] = nullptr;
                break;
            case TsqlStatement::Kind::GetAppLock:
                if (!variables.count(st.variable))
                    serverError(137, "Must declare the scalar variable \"" + st.variable + "\".", "42000");
                // The lock belongs to the transaction, so without one the answer is -999 and
                // nothing is locked. begin() is enough; SQLite's own transaction need not be open
                // yet.
                variables[st.variable] = m_inTransaction ? acquire(st.resource, st.lockTimeoutMs) : -999;
                break;
            case TsqlStatement::Kind::SelectVariable: {
                if (!variables.count(st.variable))
                    serverError(137, "Must declare the scalar variable \"" + st.variable + "\".", "42000");
                // The first result set of the batch wins; later ones are dropped.
                if (!result.hasRows) {
                    Json row = Json::object();
                    row[st.alias] = variables[st.variable];
                    result.rows.push_back(row);
                    result.hasRows = true;
                }
                break;
            }
            default:
                runOnSqlite(st, mine, result);
            }
        }
        return result;
    }

    // The setting belongs to the session and can be on for one table at a time. Switching it on
    // again for the same table is accepted, and switching it off for a table that does not have it
    // does nothing.
    void setIdentityInsert(const TsqlStatement& st) {
        const auto* table = m_state->schema.find(st.table);
        {
            std::lock_guard lock(m_state->mutex);
            if (!table || !m_state->identityInsertAllowed)
                serverError(1088,
                            "Cannot find the object \"" + st.table +
                                "\" because it does not exist or you do not have permissions.",
                            "42000");
        }
        if (table->key != MSSQLSchemaScript::Key::Generated)
            serverError(8106,
                        "Table '" + table->name +
                            "' does not have the identity property. Cannot perform SET operation.",
                        "42000");
        if (st.on) {
            if (!m_identityInsertTable.empty() && !equalsNoCase(m_identityInsertTable, table->name))
                serverError(8107,
                            "IDENTITY_INSERT is already ON for table '" + m_state->databaseName + ".dbo." +
                                m_identityInsertTable + "'. Cannot perform SET operation for table '" +
                                table->name + "'.",
                            "42000");
            m_identityInsertTable = table->name;
        } else if (equalsNoCase(m_identityInsertTable, table->name)) {
            m_identityInsertTable.clear();
        }
    }

    void runOnSqlite(const TsqlStatement& st, const SqlArgs& args, Result& result) {
        const bool write = st.kind != TsqlStatement::Kind::Select;
        if (st.kind == TsqlStatement::Kind::Insert) {
            const auto* table = m_state->schema.find(st.table);
            // An INSERT that names the id column of a generated key is refused unless this session
            // has IDENTITY_INSERT on for that table.
            const bool explicitId = std::any_of(st.insertColumns.begin(), st.insertColumns.end(),
                                                [](const std::string& c) { return equalsNoCase(c, "id"); });
            if (table && table->key == MSSQLSchemaScript::Key::Generated && explicitId &&
                !equalsNoCase(m_identityInsertTable, table->name))
                serverError(544,
                            "Cannot insert explicit value for identity column in table '" + table->name +
                                "' when IDENTITY_INSERT is set to OFF.",
                            "23000");
        }
        // READ COMMITTED: reads before the first write see what others have
        // committed; the first write of a transaction waits for other writers.
        if (write && m_inTransaction && !m_sqliteTransaction) {
            if (const long long delay = m_state->firstWriteDelayMs; delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            // IMMEDIATE takes the write lock now, waiting up to the busy timeout. From here until
            // the end no other connection can commit a write. Writes outside begin() skip this and
            // commit on their own.
            if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                mapError(m_db, st, args, *m_state);
            m_sqliteTransaction = true;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, st.sqlite.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            // A failed prepare leaves a null statement, for which this does nothing, so the error
            // is still there for mapError().
            sqlite3_finalize(stmt);
            mapError(m_db, st, args, *m_state);
        }
        // Also runs when an exception leaves the function. mapError() has read the message by
        // then.
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{stmt};
        // SQLite numbers its placeholders from 1.
        for (size_t i = 0; i < args.size(); ++i)
            if (!bindValue(stmt, static_cast<int>(i + 1), args[i]))
                rejected("a list or map bound as a value in: " + st.tsql);
        // Collected apart from the result, which is filled only once the statement has run to its
        // end.
        Rows rows;
        const int columns = sqlite3_column_count(stmt);
        // Looked up once per statement, not once per cell: large reads
        // would otherwise spend most of their time in the schema.
        std::vector<bool> dateTimes(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            dateTimes[static_cast<size_t>(c)] = isDateTimeColumn(stmt, c);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Json row = Json::object();
            for (int c = 0; c < columns; ++c)
                row[sqlite3_column_name(stmt, c)] = cell(stmt, c, dateTimes[static_cast<size_t>(c)]);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE)
            mapError(m_db, st, args, *m_state);
        // sqlite3_changes() keeps the count of the last write, so adding it after a SELECT would
        // count that write twice.
        if (write)
            result.changed += sqlite3_changes(m_db);
        if (columns > 0 && !result.hasRows) {
            result.rows = std::move(rows);
            result.hasRows = true;
        }
    }

    // Whether a result column comes straight from a date-time column of the schema.
    bool isDateTimeColumn(sqlite3_stmt* stmt, int c) const {
        // SQLite traces a column back to its table even through an alias, but gives null for an
        // expression. MAX() of a date-time column is therefore not recognised, and its text is
        // returned as stored. Both calls need an SQLite built with column metadata.
        const char* table = sqlite3_column_table_name(stmt, c);
        const char* column = sqlite3_column_origin_name(stmt, c);
        if (!table || !column)
            return false;
        const auto* t = m_state->schema.find(table);
        const auto* col = t ? t->find(column) : nullptr;
        return col && col->type == MSSQLSchemaScript::Type::DateTime2;
    }

    // The type of the stored value decides, not the declared type of the column. Date-time text is
    // put into the form MSSQLValues gives it; text it cannot read is passed on unchanged.
    Json cell(sqlite3_stmt* stmt, int c, bool dateTime) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(stmt, c));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, c);
        case SQLITE_NULL:
            return nullptr;
        default: {
            std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                             sqlite3_column_bytes(stmt, c));
            if (dateTime)
                if (auto rendered = MSSQLValues::dateTimeText(text))
                    return *rendered;
            return text;
        }
        }
    }

    std::shared_ptr<State> m_state;
    // Owned by the session and closed in its destructor.
    sqlite3* m_db;
    bool m_inTransaction = false;
    bool m_sqliteTransaction = false;
    // Table with IDENTITY_INSERT on, as the script spells it; empty if there is none. The end of a
    // transaction does not reset it.
    std::string m_identityInsertTable;
    std::map<std::string, int> m_heldLocks; // resource to the locked file's descriptor
};

} // namespace

MSSQLStandIn::MSSQLStandIn(const std::string& path, std::string databaseName)
    : m_state(std::make_shared<State>()) {
    m_state->path = path;
    m_state->databaseName = std::move(databaseName);
    sqlite3* db = openDatabase(path);
    try {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const bool fresh = sqlite3_column_int(stmt, 0) == 0;
        sqlite3_finalize(stmt);
        if (fresh) {
            // One transaction for the whole schema: if a table or index fails, closing the
            // connection undoes the rest.
            exec(db, "BEGIN");
            for (const auto& table : m_state->schema.tables())
                exec(db, MSSQLSchemaScript::sqliteDdl(table));
            for (const auto& index : m_state->schema.indexes())
                exec(db, MSSQLSchemaScript::sqliteDdl(index));
            exec(db, "COMMIT");
        }
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

// Sessions still open keep the State alive through their own pointer. The database file stays on
// disk.
MSSQLStandIn::~MSSQLStandIn() = default;

// The login is recorded before a set failure is thrown, so failed attempts show up in logins()
// too. The credentials themselves are not checked.
std::unique_ptr<MSSQLSession> MSSQLStandIn::open(const MSSQLLogin& login) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->logins.push_back(login);
        if (m_state->loginFailure)
            throw *m_state->loginFailure;
    }
    return std::make_unique<StandInSession>(m_state);
}

// Applies to each later open() until it is called with an empty value; open sessions go on
// working.
void MSSQLStandIn::failLogins(std::optional<MSSQLError> error) {
    std::lock_guard lock(m_state->mutex);
    m_state->loginFailure = std::move(error);
}

// Only builds the error; it can be handed to failLogins().
MSSQLError MSSQLStandIn::loginFailed(const std::string& user) {
    return MSSQLError(std::string(driverPrefix) + "Login failed for user '" + user + "'.", 18456, "28000");
}

std::vector<MSSQLLogin> MSSQLStandIn::logins() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->logins;
}

// Takes effect at the next lock request, in open sessions too. Locks already held stay until their
// transaction ends.
void MSSQLStandIn::setApplicationLocking(bool on) {
    m_state->applicationLocking = on;
}

void MSSQLStandIn::setFirstWriteDelay(std::chrono::milliseconds delay) {
    m_state->firstWriteDelayMs = delay.count();
}

// 0 breaks the link at the next statement, and an empty value restores it. begin(), commit() and
// rollback() do not look at it.
void MSSQLStandIn::loseLinkAfterInserts(std::optional<long long> inserts) {
    std::lock_guard lock(m_state->mutex);
    m_state->insertsBeforeLoss = inserts;
}

MSSQLError MSSQLStandIn::linkLost() {
    return MSSQLError("[unixODBC][FreeTDS][SQL Server]Communication link failure", 0, "08S01");
}

// When off, SET IDENTITY_INSERT fails with error 1088, for ON and OFF alike. A table that a
// session has already switched on stays on.
void MSSQLStandIn::setIdentityInsertAllowed(bool allowed) {
    std::lock_guard lock(m_state->mutex);
    m_state->identityInsertAllowed = allowed;
}

std::vector<std::string> MSSQLStandIn::rejections() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->rejections;
}

void MSSQLStandIn::clearRejections() {
    std::lock_guard lock(m_state->mutex);
    m_state->rejections.clear();
}

const std::string& MSSQLStandIn::path() const {
    return m_state->path;
}

// Fills tables directly, past the translator and the sessions, in one transaction on a connection
// of its own: either all rows are stored or none. It waits for a session's open write transaction
// like any other writer.
void MSSQLStandIn::writeRows(const std::function<void(const RowSink&)>& fill) {
    sqlite3* db = openDatabase(m_state->path);
    // One prepared INSERT per table and column list, reused for every row.
    std::map<std::string, sqlite3_stmt*> prepared;
    // Declared after the map it refers to, so it is destroyed first and finalizes the statements
    // before closing the connection.
    struct Close {
        sqlite3* db;
        std::map<std::string, sqlite3_stmt*>& prepared;
        ~Close() {
            for (auto& [key, stmt] : prepared)
                sqlite3_finalize(stmt);
            sqlite3_close_v2(db);
        }
    } close{db, prepared};
    auto fail = [](const std::string& why) { throw std::runtime_error("stand-in: " + why); };
    exec(db, "BEGIN IMMEDIATE");
    const RowSink sink = [&](const std::string& tableName, const std::vector<MssqlCell>& cells) {
        const auto* table = m_state->schema.find(tableName);
        if (!table)
            fail("no table " + tableName);
        // A cell without a value is written as getdate() in the SQL, so it needs a statement of
        // its own and is marked with "=". Columns a with a value and b without one in table T give
        // the key "T,a,=b".
        std::string key = table->name;
        for (const MssqlCell& cell : cells)
            key += (cell.value ? "," : ",=") + cell.column;
        sqlite3_stmt*& stmt = prepared[key];
        if (!stmt) {
            std::string names;
            std::string values;
            for (const MssqlCell& cell : cells) {
                // Checked only while a statement is built: the key contains the column names, so
                // rows that reuse a statement have passed already.
                if (table->key == MSSQLSchemaScript::Key::Generated && equalsNoCase(cell.column, "id"))
                    fail("explicit value for identity column in table '" + table->name + "'");
                names += (names.empty() ? "\"" : ", \"") + cell.column + "\"";
                values += std::string(values.empty() ? "" : ", ") + (cell.value ? "?" : "getdate()");
            }
            // For the columns a with a value and b without one this gives ("a", "b") VALUES (?,
            // getdate()).
            const std::string sql =
                "INSERT INTO \"" + table->name + "\" (" + names + ") VALUES (" + values + ")";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                fail(std::string(sqlite3_errmsg(db)) + " in " + sql);
        }
        // A statement that has run must be reset before SQLite accepts new values for it.
        sqlite3_reset(stmt);
        // Counts placeholders, not cells, since a cell without a value has none.
        int at = 0;
        for (const MssqlCell& cell : cells)
            if (cell.value && !bindValue(stmt, ++at, *cell.value))
                fail("a list or map as the value of " + table->name + "." + cell.column);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(std::string(sqlite3_errmsg(db)) + " in a row of " + table->name);
    };
    // An error from the callback or from a row undoes all rows written so far and is passed on to
    // the caller.
    try {
        fill(sink);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, "COMMIT");
}
