/*
 * Reads and inserts rows of the reference tables through shared code, with the differences between
 * the kinds held as data. One constant entry per kind selects the read path, the conflict rule,
 * the console lines and the form of the result. Both read and insert look up that entry first,
 * then await the database from the helper, and branch on the entry's members from there. Inserts
 * answer either with a row id or with a status map, and insertForRowId is a typed front to insert
 * for the row id kinds.
 */
#include "database/sqlite/reference_sqlite.h"

#include "database/sql_error.h"
#include "database/store_status.h"

#include "helpers/log.h"

#include <array>
#include <stdexcept>

namespace {
using Read = SqliteKindTexts::Read;
using Result = SqliteKindTexts::Result;

// One row per kind, in the order of ReferenceKind; the odd members stand side by side.
const std::array<SqliteKindTexts, 11> kTexts{{
    // Waiter
    {Read::Guarded, "❌ Error fetching waiters: ", true, false, ConflictRule::None, false,
     "✅ Waiter Inserted Successfully with ID: ", true, Result::RowId, "❌ Failed to insert waiter",
     "❌ Error while inserting waiter: ", true, nullptr},
    // BusinessLocation: replaces a stored row of the same id; the row id is not looked at
    {Read::Unguarded, nullptr, false, false, ConflictRule::Replace, false, "✅ Data Inserted Successfully",
     false, Result::StatusMap, nullptr, "❌ Error while inserting data: ", true, "Data inserted successfully"},
    // PaymentMethod: silent insert
    {Read::Unguarded, nullptr, false, false, ConflictRule::Replace, false, nullptr, false, Result::StatusMap,
     nullptr, "❌ Error while inserting data: ", false, "Data inserted successfully"},
    // ExpenseCategory
    {Read::Guarded, "❌ Error while fetching data: ", false, false, ConflictRule::None, false,
     "✅ Data Inserted Successfully with ID: ", true, Result::StatusMap, "❌ Failed to insert data",
     "❌ Error while inserting data: ", false, "Data inserted successfully"},
    // Table
    {Read::Guarded, "❌ Error fetching tables: ", false, false, ConflictRule::None, false,
     "✅ Data Inserted Successfully with ID: ", true, Result::RowId, "❌ Failed to insert data",
     "❌ Error while inserting data: ", true, nullptr},
    // TypeOfService
    {Read::Statement, "❌ Error while fetching data: ", false, false, ConflictRule::None, true,
     "✅ Data Inserted Successfully", false, Result::RowId, "❌ Failed to insert data",
     "❌ Error while inserting data: ", true, nullptr},
    // Taxonomy
    {Read::Statement, "❌ Error fetching taxonomies: ", false, false, ConflictRule::None, true,
     "✅ Taxonomy Inserted Successfully", false, Result::StatusMap, "❌ Failed to insert taxonomy",
     "❌ Error while inserting taxonomy: ", false, "Taxonomy inserted successfully"},
    // Unit: the query line shows its arguments
    {Read::Statement, "❌ Error fetching units: ", false, true, ConflictRule::None, true,
     "✅ Unit Inserted Successfully", false, Result::RowId, "❌ Failed to insert unit",
     "❌ Error while inserting unit: ", true, nullptr},
    // Brand
    {Read::Statement, "❌ Error fetching brands: ", false, false, ConflictRule::None, true,
     "✅ Brand Inserted Successfully", false, Result::RowId, "❌ Failed to insert brand",
     "❌ Error while inserting brand: ", true, nullptr},
    // Warranty: a second load replaces the row of the server's id
    {Read::Statement, "❌ Error fetching warranties: ", false, false, ConflictRule::Replace, true,
     "✅ Warranty Inserted Successfully", false, Result::RowId, "❌ Failed to insert warranty",
     "❌ Error while inserting warranty: ", true, nullptr},
    // LocationPriceGroup: no id column, the SQLite row id is yielded
    {Read::Statement, "❌ Error while fetching data: ", false, false, ConflictRule::None, true,
     "✅ Data Inserted Successfully", false, Result::RowId, "❌ Failed to insert data",
     "❌ Error while inserting data: ", true, nullptr},
}};

// Dumps the values as one JSON array for a console line; the guarded read passes whole result rows
// through it as well.
std::string argsText(const SqlArgs& args) {
    Json list = Json::array();
    for (const auto& a : args)
        list.push_back(a);
    return list.dump();
}
} // namespace

// The enumerator's value is the index into kTexts, so a new kind needs its entry at the same
// position. A value past the last entry makes at() throw std::out_of_range, while two swapped
// entries would go unnoticed.
const SqliteKindTexts& ReferenceSqlite::texts(ReferenceKind kind) {
    return kTexts.at(static_cast<size_t>(kind));
}

// Without a filter, or for a table that names no filter columns, the whole table is read. The
// helper and the table are held by reference across the awaits, so both must outlive the task. A
// failure to get the database reaches the caller for every kind, as that await stands outside the
// try blocks.
QCoro::Task<Rows> ReferenceSqlite::read(DatabaseHelper& helper, const ReferenceTableInfo& table,
                                        std::optional<long long> filter) {
    const SqliteKindTexts& t = texts(table.kind);
    Database* db = co_await helper.database();

    // Column names come from the description; the argument is always bound.
    std::string where;
    SqlArgs args;
    if (filter && !table.readFilter.empty()) {
        // One id is matched against several columns: with columns a and b and the filter 5, the
        // condition is "a = ? OR b = ?" and the arguments are 5, 5. Text and arguments grow
        // together so that their counts agree.
        for (const auto& column : table.readFilter) {
            where += (where.empty() ? "" : " OR ") + column + " = ?";
            args.push_back(*filter);
        }
    }

    // Errors of these kinds go to the caller. Returning here also keeps them away from the
    // handlers below, which build text from readErrorPrefix, null in these entries.
    if (t.read == Read::Unguarded) {
        const std::vector<std::string> allColumns;
        co_return co_await db->query(table.table, allColumns, where, args);
    }

    if (t.read == Read::Guarded) {
        try {
            const std::vector<std::string> allColumns;
            Rows rows = co_await db->query(table.table, allColumns, where, args);
            if (rows.empty()) {
                Log::line("⚠️ No data found");
            } else if (t.countRowsOnly) {
                Log::line("✅ Data fetched successfully: " + std::to_string(rows.size()) + " rows");
            } else {
                Log::line("✅ Data fetched successfully: " + argsText(rows));
            }
            co_return rows;
        } catch (const std::exception& e) {
            Log::line(t.readErrorPrefix + std::string(e.what()));
            // Called before the empty result is returned, so that an exception it throws leaves
            // the read instead of looking like an empty table.
            SqlError::passOnDamage(e);
            co_return Rows{};
        }
    }

    try {
        std::string sql = "SELECT * FROM " + table.table;
        if (!where.empty())
            sql += " WHERE " + where;
        // A filtered read is logged just for kinds with logQueryWithArgs; the others print the
        // query only when it has no arguments.
        if (t.logQueryWithArgs)
            Log::line("📌 Executing Query: " + sql + " with args: " + argsText(args));
        else if (args.empty())
            Log::line("📌 Executing Query: " + sql);
        // Awaited inside the try: handing the task back unawaited would let its errors bypass the
        // handler below.
        co_return co_await db->rawQuery(sql, args);
    } catch (const std::exception& e) {
        Log::line(t.readErrorPrefix + std::string(e.what()));
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

// How a failure is told depends on the kind: row id kinds throw, status map kinds return an
// "error" map.
QCoro::Task<Json> ReferenceSqlite::insert(DatabaseHelper& helper, const ReferenceTableInfo& table,
                                          std::function<Json()> makeRow) {
    const SqliteKindTexts& t = texts(table.kind);
    Database* db = co_await helper.database();
    if (t.announceInsert)
        Log::line("📌 Inserting " + table.kindWord + "...");
    try {
        // The row is built inside the try, so an exception from makeRow is reported like a failed
        // insert.
        const Json row = makeRow();
        const long long rowId = co_await db->insert(table.table, row, t.conflict, Durability::Normal);
        // Row id 0 counts as a failure unless the kind has no message for it, as with
        // BusinessLocation and PaymentMethod. For a row id kind the throw lands in the handler
        // below, so a waiter's line reads "❌ Error while inserting waiter: ❌ Failed to insert
        // waiter". A status map kind returns the bare message, without prefix or console line.
        if (t.zeroRowIdMessage && rowId == 0) {
            if (t.result == Result::RowId)
                throw std::runtime_error(t.zeroRowIdMessage);
            co_return StoreStatus::of("error", t.zeroRowIdMessage);
        }
        // A null insertedLine means a silent insert and must be tested before any text is built
        // from it.
        if (t.insertedLine)
            Log::line(t.insertedLineWithId ? t.insertedLine + std::to_string(rowId)
                                           : std::string(t.insertedLine));
        if (t.result == Result::RowId)
            co_return Json(rowId);
        co_return StoreStatus::of("success", t.successMessage);
    } catch (const std::exception& e) {
        const std::string message = t.errorPrefix + std::string(e.what());
        if (t.logInsertError || t.result == Result::RowId)
            Log::line(message);
        // Rethrows the original exception with its type intact; the prefixed message goes to the
        // console only.
        if (t.result == Result::RowId)
            throw;
        co_return StoreStatus::of("error", message);
    }
}

QCoro::Task<long long> ReferenceSqlite::insertForRowId(DatabaseHelper& helper,
                                                       const ReferenceTableInfo& table,
                                                       std::function<Json()> makeRow) {
    // Checked before the insert, so a kind that answers with a status map is refused with nothing
    // written, rather than failing at the conversion to a number after the row is stored.
    if (texts(table.kind).result != Result::RowId)
        throw std::logic_error("the " + table.table + " store answers with a status map");
    const Json rowId = co_await insert(helper, table, std::move(makeRow));
    co_return rowId.get<long long>();
}
