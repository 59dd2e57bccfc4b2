/*
 * Empties a table on request and counts the stored sales. emptyTable does the deleting and reports
 * both an outcome and a status map, of which deleteSqlite passes on only the map. Errors during a
 * deletion become the failed outcome, while those in countSales reach the caller.
 */
#include "database/sqlite_service.h"

#include "database/create_query.h"
#include "database/sqlite/product_search_index.h"
#include "helpers/log.h"

QCoro::Task<Json> SqliteService::deleteSqlite(std::string table) {
    const TableDeletion deletion = co_await emptyTable(std::move(table));
    co_return deletion.status;
}

QCoro::Task<TableDeletion> SqliteService::emptyTable(std::string table) {
    // Outside the try block, so an exception from here is thrown to the caller and does not become
    // a failed outcome.
    Database* db = co_await m_dbHelper.database();
    try {
        Log::line("📌 Deleting all rows from " + table + "...");
        // Only the schema's own names reach the statement text.
        if (!CreateQuery::isTable(table))
            throw std::runtime_error("no such table: " + table);
        int deleted = 0;
        if (table == "products") {
            // The search index goes with the products, in one transaction.
            auto empty = [](SqliteConnection& c) {
                // If clearing the index throws, the rollback brings the products back too, so
                // neither is emptied alone.
                const int removed = c.remove("products");
                ProductSearchIndex::clear(c);
                return removed;
            };
            deleted = co_await db->transaction(std::move(empty));
        } else {
            deleted = co_await db->remove(table);
        }
        // No rows removed is an outcome of its own, yet its status map says "error", so only the
        // outcome tells it from a failure.
        if (deleted > 0) {
            Log::line("✅ Data Deleted Successfully from " + table);
            co_return TableDeletion{TableDeleteOutcome::deleted,
                                    Json{{"status", "success"}, {"message", "Data deleted successfully"}}};
        }
        co_return TableDeletion{
            TableDeleteOutcome::alreadyEmpty,
            Json{{"status", "error"}, {"message", "❌ Failed to delete data from " + table}}};
    } catch (const std::exception& e) {
        co_return TableDeletion{
            TableDeleteOutcome::failed,
            Json{{"status", "error"}, {"message", std::string("❌ Error while deleting data: ") + e.what()}}};
    }
}

QCoro::Task<StoredSalesCount> SqliteService::countSales() {
    Database* db = co_await m_dbHelper.database();
    const Rows rows = co_await db->rawQuery(countSalesSql);
    // The rows are gathered into one Json array, the form handed to salesCountFrom.
    Json list = Json::array();
    for (const auto& row : rows)
        list.push_back(row);
    co_return salesCountFrom(list);
}
