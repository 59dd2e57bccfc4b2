#include "database/sqlite/product_search_index.h"

#include "database/sql_error.h"
#include "database/sqlite_connection.h"
#include "helpers/log.h"

namespace {

// What an entry holds: the texts as the search compares them, so that a
// text the search's condition finds is always among the candidates.
const std::string foldedTexts = "pos_fold(name), pos_fold(sku)";

std::string quoted() {
    return SqliteConnection::quoteIdentifier(ProductSearchIndex::table);
}

void create(SqliteConnection& c) {
    // Its own copy of the texts, so an entry is dropped by its id alone.
    c.execute("CREATE VIRTUAL TABLE IF NOT EXISTS " + quoted() +
              " USING fts5(name, sku, tokenize='trigram')");
}

long long count(SqliteConnection& c, const std::string& table) {
    const Rows rows = c.rawQuery("SELECT COUNT(*) AS n FROM " + table);
    return rows.empty() ? 0 : rows.front().value("n", 0LL);
}

} // namespace

void ProductSearchIndex::prepare(SqliteConnection& c) {
    // A file without the products table (another version's) gets none.
    if (c.rawQuery("SELECT 1 FROM pragma_table_info('products') WHERE name IN ('name', 'sku')").size() != 2)
        return;
    try {
        c.inTransaction(
            [](SqliteConnection& c) {
                c.execute("DROP TABLE IF EXISTS " + SqliteConnection::quoteIdentifier(formerTable));
                create(c);
                if (count(c, quoted()) != count(c, "products"))
                    rebuild(c);
            },
            Durability::Normal);
    } catch (const std::exception& e) {
        SqlError::passOnDamage(e);
        Log::line(std::string("❌ Product search index not made: ") + e.what());
    }
}

bool ProductSearchIndex::present(SqliteConnection& c) {
    return !c.rawQuery("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)})
                .empty();
}

void ProductSearchIndex::rebuild(SqliteConnection& c) {
    c.execute("DROP TABLE IF EXISTS " + quoted());
    create(c);
    c.execute("INSERT INTO " + quoted() + " (rowid, name, sku) SELECT id, " + foldedTexts + " FROM products");
}

void ProductSearchIndex::refresh(SqliteConnection& c, const std::vector<long long>& productIds) {
    if (productIds.empty())
        return;
    const SqlArgs ids{Json(productIds).dump()};
    c.execute("DELETE FROM " + quoted() + " WHERE rowid IN (SELECT value FROM json_each(?))", ids);
    c.execute("INSERT INTO " + quoted() + " (rowid, name, sku) SELECT id, " + foldedTexts +
                  " FROM products WHERE id IN "
                  "(SELECT value FROM json_each(?))",
              ids);
}

void ProductSearchIndex::clear(SqliteConnection& c) {
    // Dropped and made again: deleting FTS5 rows one by one would take the
    // texts apart again.
    if (!present(c))
        return;
    c.execute("DROP TABLE " + quoted());
    create(c);
}

bool ProductSearchIndex::narrows(const std::string& text) {
    size_t characters = 0;
    for (const char byte : text)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters >= 3;
}

std::string ProductSearchIndex::phrase(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

bool ProductSearchIndex::fewerCandidates(SqliteConnection& c, const std::string& phrase, long long cap) {
    const Rows rows = c.rawQuery("SELECT COUNT(*) AS n FROM (SELECT rowid FROM " + quoted() + " WHERE " +
                                     quoted() + " MATCH ? LIMIT ?)",
                                 {phrase, cap});
    return !rows.empty() && rows.front().value("n", 0LL) < cap;
}
