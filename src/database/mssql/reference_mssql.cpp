/*
 * Carries out the reads and inserts of each reference-data kind, with the table, columns and
 * messages passed in. The typed templates of the header look up the kind's texts and cells and
 * call the two general methods here. A read builds one select, with an optional filter, and leaves
 * running and decoding to MssqlStatements. An insert is one statement, except for kinds that keep
 * the server's id, which first try a transaction with IDENTITY_INSERT and fall back to a generated
 * id when the login is refused.
 */
#include "database/mssql/reference_mssql.h"

#include "helpers/log.h"

#include <array>

namespace {
// Shared by the kinds that have no wording of their own; a change here changes the messages of all
// of them.
constexpr const char* kDataInserted = "Data inserted successfully";
constexpr const char* kDataError = "❌ Error while inserting data: ";
constexpr const char* kFetchError = "❌ Error while fetching data: ";
constexpr const char* kDataLine = "✅ Data Inserted Successfully";

// One row per kind, in the order of ReferenceKind.
const std::array<MssqlKindTexts, 11> kTexts{{
    {"❌ Error fetching waiters: ", "✅ Waiter Inserted Successfully", "Waiter inserted successfully",
     "❌ Error while inserting waiter: "},
    {kFetchError, kDataLine, kDataInserted, kDataError},                 // BusinessLocation
    {kFetchError, kDataLine, kDataInserted, kDataError},                 // PaymentMethod
    {kFetchError, kDataLine, kDataInserted, kDataError},                 // ExpenseCategory
    {"❌ Error fetching tables: ", kDataLine, kDataInserted, kDataError}, // Table
    {kFetchError, kDataLine, kDataInserted, kDataError},                 // TypeOfService
    {"❌ Error fetching taxonomies: ", "✅ Taxonomy Inserted Successfully", "Taxonomy inserted successfully",
     "❌ Error while inserting taxonomy: ", true},
    {"❌ Error fetching units: ", "✅ Unit Inserted Successfully", "Unit inserted successfully",
     "❌ Error while inserting unit: "},
    {"❌ Error fetching brands: ", "✅ Brand Inserted Successfully", "Brand inserted successfully",
     "❌ Error while inserting brand: "},
    {"❌ Error fetching warranties: ", "✅ Warranty Inserted Successfully", "Warranty inserted successfully",
     "❌ Error while inserting warranty: ", false, true},
    {kFetchError, kDataLine, kDataInserted, kDataError}, // LocationPriceGroup
}};

bool identityInsertRefused(const MSSQLError& e) {
    // 1088: the login may not change IDENTITY_INSERT on the table.
    return e.nativeError() == 1088;
}
} // namespace

const MssqlKindTexts& ReferenceMSSQL::texts(ReferenceKind kind) {
    // The enum's value is the index, so a new kind needs its row at the same position in the
    // array. A value beyond the array throws std::out_of_range.
    return kTexts.at(static_cast<size_t>(kind));
}

QCoro::Task<std::string> ReferenceMSSQL::read(MSSQLConnection& connection, ReferenceTableInfo table,
                                              std::vector<std::string> base64Columns, MssqlKindTexts texts,
                                              std::optional<long long> filter) {
    // Column names come from the description; the argument is always bound.
    MssqlStatement statement{"SELECT * FROM " + table.table, {}};
    // A filter given for a table without filter columns is ignored, and the read returns the whole
    // table.
    if (filter && !table.readFilter.empty()) {
        std::string where;
        // The value is bound once per column, since each question mark needs its own argument. For
        // filter columns a and b and the value 5 this gives "a = ? OR b = ?" with the arguments 5
        // and 5.
        for (const auto& column : table.readFilter) {
            where += (where.empty() ? "" : " OR ") + column + " = ?";
            statement.args.push_back(*filter);
        }
        statement.sql += " WHERE " + where;
    }
    MssqlStatements::ReadTexts readTexts;
    readTexts.errorPrefix = texts.readErrorPrefix;
    MssqlStatements::DecodeLine line = MssqlStatements::decodeLine;
    if (texts.decodeFailureNamesId)
        line = [](const Json& row, const std::string& column, const std::string& error) {
            // A row without an id prints null here, so building the message does not fail on it.
            return "⚠️ Failed to decode " + column + " for item " + row.value("id", Json()).dump() +
                   ": " + error;
        };
    return MssqlStatements::read(connection, std::move(statement), std::move(readTexts),
                                 std::move(base64Columns), std::move(line));
}

QCoro::Task<Json> ReferenceMSSQL::insert(MSSQLConnection& connection, std::string table, std::string kindWord,
                                         MssqlKindTexts texts, std::vector<MssqlCell> cells) {
    if (!connection.isConnected())
        co_return MssqlStatements::notConnected();
    try {
        Log::line("📌 Inserting " + kindWord + "...");
        // The statement with the given id is built before the job and copied into it, so the job
        // on the session holds its own data and refers to nothing in this coroutine.
        if (texts.keepGivenIdentity) {
            const MssqlStatement given = MssqlStatements::insert(table, cells);
            // One job on the session, so IDENTITY_INSERT is off again before
            // any other statement runs.
            auto keepId = [table, given](MSSQLSession& session) {
                // Stands outside the try: when the server refuses this statement the setting was
                // never on, and the error goes straight out to be tested for 1088. SQL Server lets
                // a session have it on for one table at a time.
                session.execute("SET IDENTITY_INSERT " + table + " ON");
                try {
                    session.execute(given.sql, given.args);
                } catch (...) {
                    // The setting belongs to the session, which goes on to serve other statements,
                    // so it is switched off on the failing path too before the first error is
                    // passed on.
                    session.execute("SET IDENTITY_INSERT " + table + " OFF");
                    throw;
                }
                session.execute("SET IDENTITY_INSERT " + table + " OFF");
            };
            // C++ allows no co_await inside a catch handler, so the handler just notes the refusal
            // and the second insert runs after it.
            bool refused = false;
            std::string refusal;
            try {
                co_await connection.transaction(keepId);
            } catch (const MSSQLError& e) {
                // Any other database error, a duplicate key for example, must not lead to a second
                // try under a new id; it goes on to the outer handler and becomes the error map.
                if (!identityInsertRefused(e))
                    throw;
                refused = true;
                refusal = e.what();
            }
            if (refused) {
                Log::line("⚠️ " + kindWord +
                          " stored under a new id, the server's id was refused: " + refusal);
                // The same cells once more, now for a row whose id the database makes. The refused
                // transaction has stored nothing, so this does not add the row twice.
                const MssqlStatement generated = MssqlStatements::insert(table, cells, false);
                co_await connection.statement(generated.sql, generated.args);
            }
        } else {
            const MssqlStatement statement = MssqlStatements::insert(table, cells);
            co_await connection.statement(statement.sql, statement.args);
        }
        Log::line(texts.insertedLine);
        co_return MssqlStatements::status("success", texts.successMessage);
    } catch (const std::exception& e) {
        co_return MssqlStatements::status("error", texts.errorPrefix + std::string(e.what()));
    }
}
