/*
 * Runs SQL on one SQLite connection and turns its results and errors into Json rows and SqlError.
 * Reads and writes alike end in run, which takes a cached statement from prepare, binds the
 * arguments, steps it and resets it. A damage error is remembered in m_damage, after which run
 * refuses everything but ROLLBACK. The cache, the damage mark and SQLite's last-error state belong
 * to the connection, so calls on it must not overlap. The pos_fold SQL function is registered
 * before the first statement runs.
 */
#include "database/sqlite_connection.h"

#include "database/sql_error.h"
#include "helpers/text_fold.h"

#include <sqlite3.h>

#include <string_view>

bool SqlError::isConstraint() const {
    // The low byte of a SQLite code is its primary code, so any constraint kind matches: 2067
    // (unique) & 0xff is 19, SQLITE_CONSTRAINT.
    return (m_code & 0xff) == SQLITE_CONSTRAINT;
}

bool SqlError::isKeyViolation() const {
    // Needs the extended code, as the primary one is the same for a duplicate key and, say, a NOT
    // NULL failure.
    return m_extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY || m_extendedCode == SQLITE_CONSTRAINT_UNIQUE;
}

bool SqlError::isDamaged() const {
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqlError SqlError::damaged(const std::string& reason, int code, int extendedCode) {
    return SqlError(damagedPrefix + reason, code, extendedCode);
}

// Call it only from within a catch block: the bare throw rethrows the exception being handled,
// with its type kept, and would end the program if there were none. For other errors it returns,
// and the caller goes on with its own fallback.
void SqlError::passOnDamage(const std::exception& e) {
    if (const auto* error = dynamic_cast<const SqlError*>(&e); error && error->isDamaged())
        throw;
}

namespace {

// pos_fold(text): the text as the product search folds it; NULL stays NULL.
// It runs for every name and SKU a search reads, so plain ASCII (nearly all
// of them) is lowered here in one pass, as TextFold lowers it, and only
// other texts go to TextFold.
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is asked for before the byte count, because a number is converted to text by the
    // first call and the count must be that of the converted form.
    const auto* text = sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    bool capitals = false;
    int ascii = 0;
    // Stops at the first byte outside ASCII, so ascii == size afterwards means the whole text is
    // ASCII and capitals covers all of it.
    for (; ascii < size && text[ascii] < 0x80; ++ascii)
        capitals = capitals || (text[ascii] >= 'A' && text[ascii] <= 'Z');
    const std::string_view view(reinterpret_cast<const char*>(text), size_t(size));
    // Text that is already folded is answered unchanged. SQLite has to copy it, since the view
    // points into the argument's own memory.
    if (ascii < size ? TextFold::isFolded(view) : !capitals) {
        sqlite3_result_text(context, view.data(), size, SQLITE_TRANSIENT); // text, as LOWER() answers
        return;
    }
    if (ascii == size) {
        auto* lower = static_cast<char*>(sqlite3_malloc(size > 0 ? size : 1));
        if (!lower) {
            sqlite3_result_error_nomem(context);
            return;
        }
        // "Cola 5" becomes "cola 5": only A to Z move, and the length stays the same, so a buffer
        // of size bytes is enough.
        for (int i = 0; i < size; ++i)
            lower[i] = static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]);
        // SQLite takes over the buffer and releases it with sqlite3_free, which is why it came
        // from sqlite3_malloc.
        sqlite3_result_text(context, lower, size, sqlite3_free);
        return;
    }
    const std::string folded = TextFold::folded(view);
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void SqliteConnection::addFunctions(sqlite3* db) {
    // Registered for exactly one argument, which is why foldFunction reads argv[0] without
    // checking the count. The deterministic flag promises equal output for equal input, so the
    // folding must not come to depend on outside state.
    sqlite3_create_function(db, "pos_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                            nullptr, nullptr);
}

SqliteConnection::SqliteConnection(const std::string& path) : m_path(path) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must never use it
    // at once.
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and that handle holds the message
        // and must still be closed. It is null only when there was no memory for one, and then the
        // text comes from the code alone.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqlError("cannot open database " + path + ": " + message, rc, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A statement that meets another connection's lock retries for up to 5000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(m_db, 5000);
    addFunctions(m_db);
    try {
        // The first statements read the file: a file that is no database fails here.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
    } catch (...) {
        close(); // no destructor runs for a constructor that throws
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    close();
}

// Statements are finalized before the connection closes, as sqlite3_close_v2 would otherwise keep
// it alive until the last of them is gone. A second call does nothing, because the cache is empty
// and m_db is null by then.
void SqliteConnection::close() {
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::string SqliteConnection::quoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
        // early.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Takes the code and message from the connection's last error, so it must follow the failed SQLite
// call directly. The context is not put into the message.
void SqliteConnection::fail(const std::string& context) {
    (void)context;
    raise(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
}

void SqliteConnection::raise(int extendedCode, const std::string& message) {
    // Splits the code for SqlError: 1555 (primary key) gives primary code 19 and keeps 1555 as the
    // extended one.
    SqlError error(message, extendedCode & 0xff, extendedCode);
    if (error.isDamaged()) {
        // Once damage is seen the file is not written again: every later
        // statement answers the same error.
        m_damage = std::make_shared<SqlError>(SqlError::damaged(message, error.code(), extendedCode));
        throw *m_damage;
    }
    throw error;
}

void SqliteConnection::checkIntegrity() {
    // One finding is enough to refuse the file; quick_check skips only the
    // index-to-table cross checks of integrity_check.
    const Rows findings = rawQuery("PRAGMA quick_check(1)");
    // A sound file gives exactly one row whose value is "ok"; anything else, no rows included,
    // counts as damage.
    if (findings.size() == 1 && !findings.front().empty() && findings.front().begin()->is_string() &&
        findings.front().begin()->get<std::string>() == "ok")
        return;
    std::string reason;
    for (const Row& row : findings)
        for (const auto& value : row)
            reason +=
                (reason.empty() ? "" : "; ") + (value.is_string() ? value.get<std::string>() : value.dump());
    m_damage = std::make_shared<SqlError>(SqlError::damaged(reason, SQLITE_CORRUPT, SQLITE_CORRUPT));
    throw *m_damage;
}

// The cache key is the exact statement text, so varying values belong in placeholders, not in the
// text. The statement returned stays owned by the cache and must not be finalized by the caller.
// Only the first statement in the text is compiled; anything after it is ignored.
sqlite3_stmt* SqliteConnection::prepare(const std::string& sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        fail(sql);
    // SQLite reports success with no statement for text that is empty or only a comment.
    if (!stmt)
        throw SqlError("empty statement");
    // Keep a bounded cache; statements with generated text vary little.
    if (m_statements.size() > 512) {
        // The whole cache is dropped once it holds 513 entries. The new statement is added only
        // afterwards, so it is not finalized with the others.
        for (auto& [s, st] : m_statements)
            sqlite3_finalize(st);
        m_statements.clear();
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const SqlArgs& args) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    // SQLite itself would take a missing argument as NULL without an error, so the counts are
    // compared first.
    if (expected != static_cast<int>(args.size()))
        throw SqlError("Wrong number of arguments: the statement takes " + std::to_string(expected) + ", " +
                       std::to_string(args.size()) + " given");
    for (int i = 0; i < expected; ++i) {
        const Json& v = args[i];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Json::value_t::null:
            // Placeholders count from 1 and args from 0, hence i + 1 in each case.
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case Json::value_t::boolean:
            rc = sqlite3_bind_int64(stmt, i + 1, v.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::number_integer:
            rc = sqlite3_bind_int64(stmt, i + 1, v.get<long long>());
            break;
        case Json::value_t::number_unsigned: {
            const auto u = v.get<unsigned long long>();
            // SQLite integers are signed 64-bit: 9223372036854775807 still fits, while one more
            // would turn negative in the cast.
            if (u > static_cast<unsigned long long>(INT64_MAX))
                throw SqlError("Integer value too large for the database: " + v.dump());
            rc = sqlite3_bind_int64(stmt, i + 1, static_cast<long long>(u));
            break;
        }
        case Json::value_t::number_float:
            rc = sqlite3_bind_double(stmt, i + 1, v.get<double>());
            break;
        case Json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            // SQLite copies the text, so the statement does not depend on how long args lives.
            rc = sqlite3_bind_text(stmt, i + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            throw SqlError("Invalid argument " + v.dump() + ": lists and maps cannot be stored");
        }
        if (rc != SQLITE_OK)
            fail("bind");
    }
}

bool SqlRowView::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::optional<long long> SqlRowView::integer(int column) const {
    // Only the stored kind counts, with no conversion: the text "12" gives none, not 12.
    if (sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER)
        return std::nullopt;
    return static_cast<long long>(sqlite3_column_int64(m_stmt, column));
}

std::optional<std::string> SqlRowView::text(int column) const {
    // The kind is checked before the text is asked for, since that call may convert the value. The
    // byte count is read after it, so it fits the converted text.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return std::string(chars ? chars : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

// Returns SQLite's final code for run to judge. A row goes to onRow, into rows, or to neither when
// the statement only has to run to its end.
int SqliteConnection::step(sqlite3_stmt* stmt, Rows* rows,
                           const std::function<bool(const SqlRowView&)>* onRow) {
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Stopping early is reported as a normal end, so run raises no error and resets the
        // half-read statement.
        if (onRow && !(*onRow)(SqlRowView(stmt)))
            return SQLITE_DONE; // the reader has what it needs
        if (!rows)
            continue;
        // The names are read once, at the first row, so a result without rows costs nothing here.
        // Two result columns with the same name share one key, and the later value wins.
        if (names.empty())
            for (int c = 0; c < columns; ++c)
                names.emplace_back(sqlite3_column_name(stmt, c));
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row[names[c]] = static_cast<long long>(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                row[names[c]] = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                row[names[c]] = std::string(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                            sqlite3_column_bytes(stmt, c));
                break;
            default:
                row[names[c]] = nullptr;
            }
        }
        rows->push_back(std::move(row));
    }
    return rc;
}

// The reset ends the statement's hold on the database, and clearing the bindings frees the copied
// values. The result of the reset is not needed, as it only repeats the error of the last step.
static void finish(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// Binds, steps to the end (collecting rows when asked) and leaves the cached
// statement reset for its next use, whatever happened.
void SqliteConnection::run(const std::string& sql, const SqlArgs& args, Rows* rows,
                           const std::function<bool(const SqlRowView&)>* onRow) {
    // A rollback still runs, so a transaction cut short by the damage ends.
    if (m_damage && sql != "ROLLBACK")
        throw *m_damage;
    // If this throws there is no new statement to reset, so it stays outside the handlers below.
    sqlite3_stmt* stmt = prepare(sql);
    try {
        bind(stmt, args);
    } catch (...) {
        finish(stmt);
        throw;
    }
    int rc;
    try {
        rc = step(stmt, rows, onRow);
    } catch (...) {
        finish(stmt);
        throw;
    }
    if (rc != SQLITE_DONE) {
        // Code and message are copied before finish, because later SQLite calls may replace the
        // connection's last error.
        const int ext = sqlite3_extended_errcode(m_db);
        const std::string message = sqlite3_errmsg(m_db);
        finish(stmt);
        raise(ext, message);
    }
    finish(stmt);
}

void SqliteConnection::execute(const std::string& sql, const SqlArgs& args) {
    run(sql, args, nullptr);
}

Rows SqliteConnection::rawQuery(const std::string& sql, const SqlArgs& args) {
    Rows rows;
    // If the statement fails halfway, the exception drops the rows gathered so far; a partial list
    // is not returned.
    run(sql, args, &rows);
    return rows;
}

namespace {

// VM steps between two looks at the stop flag: an atomic load each time,
// and a stop within microseconds.
constexpr int stepsBetweenLooks = 100;

// A nonzero answer makes SQLite break off the running statement with SQLITE_INTERRUPT.
int stopRequested(void* stop) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

} // namespace

std::optional<Rows> SqliteConnection::rawQuery(const std::string& sql, const SqlArgs& args,
                                               const std::stop_token& stop) {
    if (stop.stop_requested())
        return std::nullopt;
    // A token that can never be stopped needs no handler, so it takes the plain path.
    if (!stop.stop_possible())
        return rawQuery(sql, args);
    // The handler is the connection's: it is there for this run only, so
    // the worker's next job (a write, perhaps) is never cut short by it.
    struct Watch {
        sqlite3* db;
        Watch(sqlite3* db, const std::stop_token& stop) : db(db) {
            // SQLite keeps only this pointer, so the token must outlive the handler; it does, as
            // the Watch ends within the call. The cast only fits the void* parameter, and
            // stopRequested reads the token as const.
            sqlite3_progress_handler(db, stepsBetweenLooks, &stopRequested,
                                     const_cast<std::stop_token*>(&stop));
        }
        ~Watch() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    };
    try {
        const Watch watch(m_db, stop);
        return rawQuery(sql, args);
    } catch (const SqlError& e) {
        // The handler is already removed here, since the Watch is destroyed before the catch block
        // runs. Only an interrupt that goes with a stop request becomes none. A stop that comes
        // after the last step goes unnoticed, and the rows are returned.
        if (e.code() == SQLITE_INTERRUPT && stop.stop_requested())
            return std::nullopt;
        throw;
    }
}

void SqliteConnection::forEachRow(const std::string& sql, const SqlArgs& args,
                                  const std::function<bool(const SqlRowView&)>& onRow) {
    run(sql, args, nullptr, &onRow);
}

// Table and column names are quoted, but where and orderBy enter the text as they are, so values
// in them need placeholders. Columns {"id"}, where "id = ?" and limit 1 on units give SELECT "id"
// FROM "units" WHERE id = ? LIMIT 1.
Rows SqliteConnection::query(const std::string& table, const std::vector<std::string>& columns,
                             const std::string& where, const SqlArgs& args, const std::string& orderBy,
                             int limit) {
    std::string sql = "SELECT ";
    if (columns.empty()) {
        sql += "*";
    } else {
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + quoteIdentifier(columns[i]);
    }
    sql += " FROM " + quoteIdentifier(table);
    if (!where.empty())
        sql += " WHERE " + where;
    if (!orderBy.empty())
        sql += " ORDER BY " + orderBy;
    // A negative limit means no limit, while 0 is a real limit that yields no rows.
    if (limit >= 0)
        sql += " LIMIT " + std::to_string(limit);
    return rawQuery(sql, args);
}

long long SqliteConnection::insert(const std::string& table, const Json& values, ConflictRule conflict) {
    // Replace deletes the stored row that has the same key and inserts a new one, so columns
    // missing from values get their defaults, not their old contents.
    std::string sql = conflict == ConflictRule::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
    sql += quoteIdentifier(table);
    SqlArgs args;
    if (values.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string cols, marks;
        // Names, marks and arguments grow in the same pass, which keeps them in step: {"id": 1,
        // "name": "A"} gives ("id", "name") VALUES (?, ?) with 1 and "A".
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!cols.empty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += quoteIdentifier(it.key());
            marks += "?";
            args.push_back(it.value());
        }
        sql += " (" + cols + ") VALUES (" + marks + ")";
    }
    return rawInsert(sql, args);
}

long long SqliteConnection::rawInsert(const std::string& sql, const SqlArgs& args) {
    execute(sql, args);
    // This is the connection's last inserted id. A statement that inserts nothing, such as an
    // ignored conflict, leaves the id of an earlier insert here.
    return sqlite3_last_insert_rowid(m_db);
}

// values needs at least one entry, as SQL has no empty SET list. An empty where changes every row.
int SqliteConnection::update(const std::string& table, const Json& values, const std::string& where,
                             const SqlArgs& args) {
    std::string sql = "UPDATE " + quoteIdentifier(table) + " SET ";
    SqlArgs all;
    bool first = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sql += (first ? "" : ", ") + quoteIdentifier(it.key()) + " = ?";
        all.push_back(it.value());
        first = false;
    }
    if (!where.empty())
        sql += " WHERE " + where;
    // The SET marks come before those of the where text, so its arguments must follow the new
    // values.
    all.insert(all.end(), args.begin(), args.end());
    execute(sql, all);
    // Counts the rows matched, even those that already held the new values.
    return sqlite3_changes(m_db);
}

// An empty where deletes every row of the table; the count returned is the number removed.
int SqliteConnection::remove(const std::string& table, const std::string& where, const SqlArgs& args) {
    std::string sql = "DELETE FROM " + quoteIdentifier(table);
    if (!where.empty())
        sql += " WHERE " + where;
    execute(sql, args);
    return sqlite3_changes(m_db);
}

void SqliteConnection::setDurability(Durability durability) {
    if (durability == m_durability)
        return;
    execute(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    m_durability = durability;
}

int SqliteConnection::userVersion() {
    const Rows rows = rawQuery("PRAGMA user_version");
    // A database whose version was never set answers 0.
    return rows.empty() ? 0 : static_cast<int>(rows.front().begin()->get<long long>());
}

void SqliteConnection::setUserVersion(int version) {
    execute("PRAGMA user_version = " + std::to_string(version));
}

int SqliteConnection::changes() const {
    // Refers to the latest insert, update or delete; reads in between leave it as it was.
    return sqlite3_changes(m_db);
}

long long SqliteConnection::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}
