#pragma once

#include "helpers/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

class SqlError;
struct sqlite3;
struct sqlite3_stmt;

using SqlArgs = std::vector<Json>;
// A row: column name to value (whole numbers as 64-bit integers, REAL as
// double, TEXT as text, NULL as null), in the order of the result columns.
using Row = Json;
using Rows = std::vector<Row>;

// One result row read in place, for reads that fill plain structs rather
// than a Json object per row (long lists that show a few columns).
class SqlRowView {
public:
    explicit SqlRowView(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    bool isNull(int column) const;
    // The value as an integer; none for NULL or a value of another kind.
    std::optional<long long> integer(int column) const;
    // The value as its text (numbers in SQLite's text form); none for NULL.
    std::optional<std::string> text(int column) const;

private:
    sqlite3_stmt* m_stmt;
};

enum class ConflictRule { None, Replace };
// How hard a commit is pushed to the disk: Full for sales and cash-drawer
// openings (a printed sale must survive a power cut), Normal for master data
// that can be downloaded again.
enum class Durability { Normal, Full };

// One SQLite connection, used only on the database worker thread. Every value
// is bound to a "?" placeholder; table and column names come from the code.
class SqliteConnection {
public:
    // Opens (creating when missing) the file; throws SqlError.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void execute(const std::string& sql, const SqlArgs& args = {});
    Rows rawQuery(const std::string& sql, const SqlArgs& args = {});
    // A read that gives way: none, not rows, once `stop` is requested, be it
    // before the statement starts or while it steps (a progress handler set
    // for this one run). Only for reads outside a transaction.
    std::optional<Rows> rawQuery(const std::string& sql, const SqlArgs& args, const std::stop_token& stop);
    // Hands each result row to onRow as it is stepped, nothing collected,
    // until onRow answers false.
    void forEachRow(const std::string& sql, const SqlArgs& args,
                    const std::function<bool(const SqlRowView&)>& onRow);
    Rows query(const std::string& table, const std::vector<std::string>& columns = {},
               const std::string& where = {}, const SqlArgs& args = {}, const std::string& orderBy = {},
               int limit = -1);
    long long insert(const std::string& table, const Json& values,
                     ConflictRule conflict = ConflictRule::None);
    long long rawInsert(const std::string& sql, const SqlArgs& args = {});
    int update(const std::string& table, const Json& values, const std::string& where = {},
               const SqlArgs& args = {});
    int remove(const std::string& table, const std::string& where = {}, const SqlArgs& args = {});

    // Runs fn inside BEGIN IMMEDIATE / COMMIT, rolling back when it throws.
    template <typename F> auto inTransaction(F&& fn, Durability durability) -> decltype(fn(*this));

    // Throws the damaged-file error (SqlError::isDamaged) when SQLite's quick
    // check finds a fault in the file.
    void checkIntegrity();
    // True once a statement met a damaged file: every statement since then
    // (except ROLLBACK) fails with that error.
    bool isDamaged() const { return m_damage != nullptr; }

    void setDurability(Durability durability);
    int userVersion();
    void setUserVersion(int version);
    int changes() const;
    long long lastInsertId() const;
    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }

    // Quotes a table or column name for statement text.
    static std::string quoteIdentifier(const std::string& name);
    // The SQL functions every connection of the program has: pos_fold(text),
    // the text folded as the product search folds it (TextFold). For a
    // handle opened elsewhere that runs the stores' statements.
    static void addFunctions(sqlite3* db);

private:
    sqlite3_stmt* prepare(const std::string& sql);
    void bind(sqlite3_stmt* stmt, const SqlArgs& args);
    [[noreturn]] void fail(const std::string& context);
    [[noreturn]] void raise(int extendedCode, const std::string& message);
    void close();
    int step(sqlite3_stmt* stmt, Rows* rows, const std::function<bool(const SqlRowView&)>* onRow);
    void run(const std::string& sql, const SqlArgs& args, Rows* rows,
             const std::function<bool(const SqlRowView&)>* onRow = nullptr);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    Durability m_durability = Durability::Normal;
    std::shared_ptr<SqlError> m_damage;
};

template <typename F>
auto SqliteConnection::inTransaction(F&& fn, Durability durability) -> decltype(fn(*this)) {
    setDurability(durability);
    execute("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(fn(*this))>) {
            fn(*this);
            execute("COMMIT");
            setDurability(Durability::Normal);
        } else {
            auto result = fn(*this);
            execute("COMMIT");
            setDurability(Durability::Normal);
            return result;
        }
    } catch (...) {
        try {
            execute("ROLLBACK");
        } catch (...) {
        }
        setDurability(Durability::Normal);
        throw;
    }
}
