#include "database/database_helper.h"

#include "database/create_query.h"
#include "database/owner_only_files.h"
#include "database/sqlite/product_search_index.h"
#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <utility>

DatabaseHelper& DatabaseHelper::instance() {
    // Never destroyed: handles stay open until the process ends.
    static DatabaseHelper* _instance = new DatabaseHelper;
    return *_instance;
}

std::unique_ptr<SqliteConnection> DatabaseHelper::openFile(const std::string& path) {
    OwnerOnlyFiles::apply(path);
    auto connection = std::make_unique<SqliteConnection>(path);
    // A damaged file is refused before anything is written into it.
    connection->checkIntegrity();
    const int version = connection->userVersion();
    if (version != schemaVersion) {
        connection->execute("BEGIN EXCLUSIVE");
        try {
            if (version == 0) {
                Log::line("DatabaseHelper: Creating tables...");
                CreateQuery::createTables(*connection);
            }
            connection->setUserVersion(schemaVersion);
            connection->execute("COMMIT");
        } catch (...) {
            try {
                connection->execute("ROLLBACK");
            } catch (...) {
            }
            throw; // the connection closes with its owner
        }
    }
    createLookupIndexes(*connection);
    ProductSearchIndex::prepare(*connection);
    // Where the tills of this folder share what they send; apart from the
    // defined tables, so those keep their shape.
    CreateQuery::createBesideTables(*connection);
    // The -wal and -shm files exist from here on; they may predate this open.
    OwnerOnlyFiles::apply(path);
    return connection;
}

void DatabaseHelper::createLookupIndexes(SqliteConnection& connection) {
    // The sales list reads each sale's lines and payments by sell_id; the
    // sales screen reads a product's variations by product_id (every card's
    // price, every tap) and a variation by variation_id (every add, every
    // cart line), and a text of digits that found nothing by its sub-SKU as
    // written (also an unknown code scanned before the next one). The stock
    // screen's first cards are the location's first products by name, read
    // through the name and the link's product id.
    // Without these each read scans (or sorts) the whole table. They are
    // kept apart from the table creation so the tables stay exactly as they
    // were defined, and are made only where the table has the column (a file
    // at another version may lack it).
    static const std::pair<const char*, const char*> indexes[] = {
        {"product_sell", "sell_id"},          {"payments", "sell_id"},
        {"product_variations", "product_id"}, {"product_variations", "variation_id"},
        {"product_variations", "sub_sku"},    {"products", "name"},
        {"product_locations", "product_id"}};
    for (const auto& [table, column] : indexes) {
        const SqlArgs args{std::string(table), std::string(column)};
        if (connection.rawQuery("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", args).empty())
            continue;
        connection.execute(std::string("CREATE INDEX IF NOT EXISTS ") +
                           SqliteConnection::quoteIdentifier(std::string(table) + "_" + column) + " ON " +
                           SqliteConnection::quoteIdentifier(table) + " (" + column + ")");
    }
    // Enter looks a scanned code up as a SKU and as a sub-SKU, compared
    // lower-cased as the search compares them; the index holds that form.
    static const std::pair<const char*, const char*> loweredIndexes[] = {{"products", "sku"},
                                                                         {"product_variations", "sub_sku"}};
    for (const auto& [table, column] : loweredIndexes) {
        const SqlArgs args{std::string(table), std::string(column)};
        if (connection.rawQuery("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", args).empty())
            continue;
        connection.execute(std::string("CREATE INDEX IF NOT EXISTS ") +
                           SqliteConnection::quoteIdentifier(std::string(table) + "_" + column + "_lower") +
                           " ON " + SqliteConnection::quoteIdentifier(table) + " (LOWER(" + column + "))");
    }
}

QCoro::Task<Database*> DatabaseHelper::database() {
    const std::string path = AppPaths::file(fileName);
    Settings::instance().setString(SettingsKeys::dbPath, path);
    {
        std::lock_guard lock(m_mutex);
        auto it = m_handles.find(path);
        if (it != m_handles.end())
            co_return it->second.get();
    }
    // The worker runs one job at a time, so concurrent first callers queue
    // behind the one that opens the file and find its handle: the file is
    // opened, and quick-checked, once.
    // GCC 12 destroys a lambda made inside a co_await operand twice: name it first.
    DbCall<Database*> opening([this, path]() -> Database* {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_handles.find(path);
            if (it != m_handles.end())
                return it->second.get();
        }
        auto handle = std::make_unique<Database>(openFile(path));
        std::lock_guard lock(m_mutex);
        ++m_fileOpens;
        return (m_handles[path] = std::move(handle)).get();
    });
    co_return co_await std::move(opening);
}

int DatabaseHelper::fileOpens() {
    std::lock_guard lock(m_mutex);
    return m_fileOpens;
}

void DatabaseHelper::closeAllForTests() {
    std::map<std::string, std::unique_ptr<Database>> handles;
    {
        std::lock_guard lock(m_mutex);
        handles.swap(m_handles);
    }
    // Connections are closed on the worker, after any job still queued there.
    DatabaseWorker::instance().runBlocking([&] { handles.clear(); });
}
