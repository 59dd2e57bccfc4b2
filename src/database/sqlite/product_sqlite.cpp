#include "database/sqlite/product_sqlite.h"

#include "database/schema/catalogue_columns.h"
#include "database/schema/link_id.h"
#include "database/schema/product_queries.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_statements.h"
#include "database/sqlite/product_search_index.h"
#include "helpers/log.h"
#include "helpers/text_fold.h"
#include "model/read_rules.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

std::string withArgs(const std::string& sql, const SqlArgs& args) {
    return sql + " " + Json(args).dump();
}

using ProductQueries::selectedLocation;

// One table of a page: its columns, console texts and, for the link tables,
// the names that tell a colliding joined id apart from a stored pair.
struct PageTable {
    const TableColumns& columns;
    CatalogueInsertTexts texts;
    const char* otherColumn = nullptr; // link tables: the id joined to the product's
    const char* what = nullptr;        // link tables, for the console
};

// Writes a page's rows on the worker, inside the caller's transaction.
class PageWriter {
public:
    PageWriter(SqliteConnection& connection, CataloguePageOutcome& outcome)
        : m_c(connection), m_outcome(outcome) {}

    // False once a row was refused; the refusal is in the outcome. With
    // `stored`, the row ids written are added to it.
    bool write(const PageTable& table, std::vector<Json>& maps, std::vector<long long>* stored = nullptr) {
        for (Json& map : maps) {
            if (!writeRow(table, map))
                return false;
            if (stored)
                stored->push_back(m_rowId);
            map = Json();
        }
        return true;
    }

private:
    bool writeRow(const PageTable& table, const Json& map) {
        m_outcome.lines.emplace_back(table.texts.starting);
        try {
            const Json row = table.columns.row(map, storeNow());
            m_rowId = m_c.insert(table.columns.table(), row);
            if (m_rowId == 0)
                throw std::runtime_error(table.texts.failed);
            m_outcome.lines.emplace_back(table.texts.done);
            return true;
        } catch (const std::exception& e) {
            m_outcome.lines.push_back(std::string(table.texts.errorPrefix) + e.what());
            m_outcome.refusal = std::current_exception();
            const auto* sqlError = dynamic_cast<const SqlError*>(&e);
            if (!table.otherColumn || !sqlError || !sqlError->isKeyViolation())
                return false;
        }
        try {
            return skipCollision(table, map);
        } catch (const std::exception&) {
            m_outcome.refusal = std::current_exception();
            return false;
        }
    }

    // A link refused for its id: skipped when another pair holds that id.
    bool skipCollision(const PageTable& table, const Json& map) {
        const long long productId = map.at("product_id").get<long long>();
        const long long otherId = map.at(table.otherColumn).get<long long>();
        const long long id = LinkId::join(productId, otherId);
        const Rows held = m_c.query(table.columns.table(), {"product_id", table.otherColumn}, "id = ?", {id});
        if (held.empty())
            return false;
        const long long heldProduct = ReadRules::optInt(held[0], "product_id").value_or(0);
        const long long heldOther = ReadRules::optInt(held[0], table.otherColumn).value_or(0);
        if (heldProduct == productId && heldOther == otherId)
            return false;
        m_outcome.lines.push_back(
            LinkId::skippedLine(table.what, productId, otherId, heldProduct, heldOther));
        m_outcome.refusal = nullptr;
        ++m_outcome.linksSkipped;
        return true;
    }

    SqliteConnection& m_c;
    CataloguePageOutcome& m_outcome;
    long long m_rowId = 0; // of the last row written
};

CataloguePageOutcome writePage(SqliteConnection& c, CataloguePage& page) {
    static const PageTable products{CatalogueColumns::products(),
                                    {"📌 Inserting Product...", "✅ Product Inserted Successfully",
                                     "❌ Failed to insert product", "❌ Error while inserting product: "}};
    static const PageTable links{
        CatalogueColumns::productLocations(),
        {"📌 Inserting Product Location...", "✅ Product Location Inserted Successfully",
         "❌ Failed to insert product location", "❌ Error while inserting product location: "},
        "location_id",
        "product location"};
    static const PageTable variations{CatalogueColumns::variations(),
                                      {"📌 Inserting Variation...", "✅ Variation Inserted Successfully",
                                       "❌ Failed to insert variation",
                                       "❌ Error while inserting variation: "}};
    static const PageTable combos{
        CatalogueColumns::comboVariations(),
        {"📌 Inserting Combo Variation...", "✅ Combo Variation Inserted Successfully",
         "❌ Failed to insert combo variation", "❌ Error while inserting combo variation: "},
        "variation_id",
        "combo variation"};

    CataloguePageOutcome outcome;
    PageWriter writer(c, outcome);
    c.setDurability(Durability::Normal);
    c.execute("BEGIN IMMEDIATE");
    try {
        // The rows before a refusal are kept, as single inserts would have
        // kept them: a refused insert undoes only its own statement.
        std::vector<long long> productIds;
        writer.write(products, page.products, &productIds) && writer.write(links, page.productLocations) &&
            writer.write(variations, page.variations) && writer.write(combos, page.comboVariations);
        outcome.productsStored = static_cast<long long>(productIds.size());
        // The products kept go into the search index with them, at once.
        if (sqlite3_get_autocommit(c.handle()) == 0 && ProductSearchIndex::present(c))
            ProductSearchIndex::refresh(c, productIds);
        // Some failures (a full disk, an I/O error) end the transaction
        // themselves; then there is nothing to commit.
        if (!sqlite3_get_autocommit(c.handle()))
            c.execute("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(c.handle())) {
            try {
                c.execute("ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
    return outcome;
}

// The listing's body with the products walked first: in name order through
// the name index when the statement is ordered by name, each link looked up
// by its product id, so that a limited read stops after its rows. Left to
// itself the planner reads every link and sorts the whole catalogue. CROSS
// JOIN is SQLite's way to fix the order of the loops.
std::string walkedByName(std::string body) {
    const std::string inner = " INNER JOIN ";
    body.replace(body.find(inner), inner.size(), " CROSS JOIN ");
    return body;
}

} // namespace

QCoro::Task<Rows> ProductSqlite::getProducts(std::optional<long long> productId,
                                             std::optional<long long> limit) {
    Database* db = co_await m_dbHelper.database();
    try {
        std::string sql = productsStatement(productId.has_value(), limit.has_value());
        SqlArgs args = ProductQueries::listing(selectedLocation(), productId).args;
        if (limit)
            args.emplace_back(*limit);
        Log::line("📌 Executing Query: " + withArgs(sql, args));
        co_return co_await db->rawQuery(std::move(sql), std::move(args));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching products: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

namespace {

// The cards' listing, narrowed to the text unless it is empty.
ProductQueries::Query cardsListingQuery(const Json& location, const std::string& holding) {
    return holding.empty()
               ? ProductQueries::listingCards(location)
               : ProductQueries::listingCardsHolding(location, holding, ProductQueries::TextMatch::folded);
}

} // namespace

std::string ProductSqlite::productsStatement(bool byId, bool limited) {
    const ProductQueries::Query q =
        ProductQueries::listing(Json(), byId ? std::optional<long long>(0) : std::nullopt);
    if (!limited)
        return "SELECT" + q.body + " ORDER BY " + q.order;
    return "SELECT" + walkedByName(q.body) + " ORDER BY " + q.order + " LIMIT ?";
}

std::string ProductSqlite::productCardsStatement(bool limited, bool holding) {
    ProductQueries::Query q = cardsListingQuery(Json(), holding ? " " : "");
    if (!limited)
        return "SELECT" + q.body + " ORDER BY " + q.order;
    return "SELECT" + walkedByName(q.body) + " ORDER BY " + q.order + " LIMIT ?";
}

QCoro::Task<std::vector<ProductCardRow>> ProductSqlite::getProductCards(std::optional<long long> limit,
                                                                        std::string holding) {
    Database* db = co_await m_dbHelper.database();
    std::string sql = productCardsStatement(limit.has_value(), !holding.empty());
    SqlArgs args = cardsListingQuery(selectedLocation(), holding).args;
    if (limit)
        args.emplace_back(*limit);
    // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
    auto read = [sql = std::move(sql), args = std::move(args)](SqliteConnection& c) {
        std::vector<ProductCardRow> cards;
        c.forEachRow(sql, args, [&cards](const SqlRowView& row) {
            cards.push_back({row.integer(0).value_or(0), row.text(1).value_or(std::string()),
                             row.text(2).value_or(std::string())});
            return true;
        });
        return cards;
    };
    try {
        co_return co_await db->run(std::move(read));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching products: ") + e.what());
        SqlError::passOnDamage(e);
    }
    co_return std::vector<ProductCardRow>();
}

QCoro::Task<Rows> ProductSqlite::getProductsOf(std::vector<long long> productIds) {
    Database* db = co_await m_dbHelper.database();
    Rows all;
    try {
        for (const std::vector<long long>& run : ProductQueries::inRuns(productIds)) {
            ProductQueries::Query q = ProductQueries::listingOf(selectedLocation(), run);
            std::string sql = "SELECT" + q.body + " ORDER BY " + q.order;
            Log::line("📌 Executing Query: " + sql);
            Rows rows = co_await db->rawQuery(std::move(sql), std::move(q.args));
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error fetching products: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
    co_return all;
}

ProductSqlite::Statement ProductSqlite::searchStatement(const Json& location,
                                                        std::optional<long long> brandId,
                                                        std::optional<long long> categoryId,
                                                        const std::string& query, bool narrowed) {
    ProductQueries::Query q =
        ProductQueries::search(location, brandId, categoryId, query, ProductQueries::TextMatch::folded);
    if (narrowed) {
        // The candidates come from the trigram index, in id order, each
        // product and its link looked up; the search's own condition then
        // decides, so the rows are the plain statement's.
        const std::string from = " FROM products INNER JOIN ";
        const std::string index = SqliteConnection::quoteIdentifier(ProductSearchIndex::table);
        q.body.replace(q.body.find(from), from.size(),
                       " FROM " + index + " CROSS JOIN products ON products.id = " + index +
                           ".rowid CROSS JOIN ");
        const std::string where = " WHERE ";
        q.body.replace(q.body.find(where), where.size(), where + index + " MATCH ? AND ");
        q.args.insert(q.args.begin(), ProductSearchIndex::phrase(TextFold::folded(query)));
    }
    q.args.emplace_back(25);
    return {"SELECT" + q.body + " ORDER BY " + q.order + " LIMIT ?", std::move(q.args)};
}

std::optional<ProductSqlite::Statement> ProductSqlite::prefixStatement(const Json& location,
                                                                       std::optional<long long> brandId,
                                                                       std::optional<long long> categoryId,
                                                                       const std::string& query) {
    const std::string lower = TextFold::folded(query);
    // Up to three ASCII letters, as many ranges as that takes in either case
    // (eight); other characters written another way (É for é, the Kelvin
    // sign for k) add theirs.
    if (lower.empty() ||
        std::count_if(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; }) > 3)
        return std::nullopt;
    // The names that fold to a text beginning with it are those that begin
    // with one of these byte strings.
    const std::optional<std::vector<std::string>> starts = TextFold::beginnings(lower, 64);
    if (!starts || std::any_of(starts->begin(), starts->end(), [](const std::string& start) {
            return start.empty() || static_cast<unsigned char>(start.back()) == 0xFF;
        }))
        return std::nullopt;
    // The SKUs that fold to the text, found through the LOWER(sku) index: LOWER()
    // folds their ASCII letters, so they are among these.
    std::vector<std::string> loweredSkus;
    for (const std::string& start : *starts) {
        std::string lowered = start;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (std::find(loweredSkus.begin(), loweredSkus.end(), lowered) == loweredSkus.end())
            loweredSkus.push_back(std::move(lowered));
    }
    const ProductQueries::Query q =
        ProductQueries::search(location, brandId, categoryId, query, ProductQueries::TextMatch::folded);
    const auto orderValues = static_cast<std::ptrdiff_t>(std::count(q.order.begin(), q.order.end(), '?'));
    const SqlArgs conditionValues(q.args.begin(), q.args.end() - orderValues);
    const std::string each = "SELECT * FROM (SELECT" + walkedByName(q.body);
    const std::string byName = " ORDER BY products.name, products.id LIMIT 25)";
    Statement statement{"SELECT * FROM (" + each + " AND LOWER(products.sku)" +
                            ProductQueries::placeholders(loweredSkus.size()) +
                            " AND pos_fold(products.sku) = ?" + byName,
                        conditionValues};
    statement.args.insert(statement.args.end(), loweredSkus.begin(), loweredSkus.end());
    statement.args.emplace_back(lower);
    for (const std::string& start : *starts) {
        // Each start's names are one range of the name index.
        std::string end = start;
        end.back() = static_cast<char>(end.back() + 1);
        statement.sql +=
            " UNION ALL " + each +
            " AND (pos_fold(products.sku) = ?) IS NOT 1 AND instr(pos_fold(products.name), ?) = 1"
            " AND products.name >= ? AND products.name < ?" +
            byName;
        statement.args.insert(statement.args.end(), conditionValues.begin(), conditionValues.end());
        statement.args.insert(statement.args.end(), {lower, lower, start, end});
    }
    statement.sql += ") ORDER BY CASE WHEN pos_fold(sku) = ? THEN 0 ELSE 1 END, name, id LIMIT 25";
    statement.args.emplace_back(lower);
    return statement;
}

QCoro::Task<Rows> ProductSqlite::searchProducts(std::optional<long long> brandId,
                                                std::optional<long long> categoryId, std::string query) {
    // With no stop source nothing can stop it.
    co_return *co_await searchProducts(brandId, categoryId, std::move(query), std::stop_token());
}

QCoro::Task<std::optional<Rows>> ProductSqlite::searchProducts(std::optional<long long> brandId,
                                                               std::optional<long long> categoryId,
                                                               std::string query, std::stop_token stop) {
    Database* db = co_await m_dbHelper.database();
    const Json location = selectedLocation();
    // Texts of three characters or more narrow through the trigram index;
    // shorter ones have no trigram to look up.
    const std::string lower = TextFold::folded(query);
    Statement plain = searchStatement(location, brandId, categoryId, query, false);
    std::optional<Statement> narrowed;
    if (ProductSearchIndex::narrows(lower))
        narrowed = searchStatement(location, brandId, categoryId, query, true);
    std::optional<Statement> prefixed = prefixStatement(location, brandId, categoryId, query);
    // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
    auto read = [plain = std::move(plain), narrowed = std::move(narrowed), prefixed = std::move(prefixed),
                 phrase = ProductSearchIndex::phrase(lower), cap = m_narrowingCap,
                 stop = std::move(stop)](SqliteConnection& c) -> std::optional<Rows> {
        if (stop.stop_requested())
            return std::nullopt;
        // A text in a good part of the catalogue has more candidates than
        // the plain statement's scan costs; the rows are the same either way.
        const bool narrowing =
            narrowed && ProductSearchIndex::present(c) && ProductSearchIndex::fewerCandidates(c, phrase, cap);
        if (narrowing) {
            Log::line("🔍 Executing Search Query: " + withArgs(narrowed->sql, narrowed->args));
            return c.rawQuery(narrowed->sql, narrowed->args, stop);
        }
        if (prefixed) {
            // 25 rows from the equal SKU and the names that begin with the
            // text are the answer: the rest would come after them.
            Log::line("🔍 Executing Search Query: " + withArgs(prefixed->sql, prefixed->args));
            std::optional<Rows> rows = c.rawQuery(prefixed->sql, prefixed->args, stop);
            if (!rows || rows->size() == 25)
                return rows;
        }
        Log::line("🔍 Executing Search Query: " + withArgs(plain.sql, plain.args));
        return c.rawQuery(plain.sql, plain.args, stop);
    };
    try {
        co_return co_await db->run(std::move(read));
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error searching products: ") + e.what());
        SqlError::passOnDamage(e);
        co_return Rows{};
    }
}

QCoro::Task<long long> ProductSqlite::insertProduct(Json product) {
    Database* db = co_await m_dbHelper.database();
    const CatalogueInsertTexts texts{"📌 Inserting Product...", "✅ Product Inserted Successfully",
                                     "❌ Failed to insert product", "❌ Error while inserting product: "};
    // The row and its search entry in one transaction.
    auto indexed = [](SqliteConnection& c, long long rowId) {
        if (ProductSearchIndex::present(c))
            ProductSearchIndex::refresh(c, {rowId});
    };
    co_return co_await insertCatalogueRow(db, CatalogueColumns::products(), std::move(product), texts,
                                          std::move(indexed));
}

QCoro::Task<bool> ProductSqlite::updateKitchen(long long productId, long long kitchenId) {
    Database* db = co_await m_dbHelper.database();
    try {
        Log::line("📌 Updating Kitchen ID for Product ID: " + std::to_string(productId) + "...");
        Json values = Json::object();
        values["kitchen_id"] = kitchenId;
        values["updated_at"] = storeNow();
        SqlArgs args{productId};
        const int changed = co_await db->update("products", std::move(values), "id = ?", std::move(args));
        if (changed == 0)
            throw std::runtime_error("❌ Failed to update Kitchen ID");
        Log::line("✅ Kitchen ID Updated Successfully");
        co_return true;
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Error while updating Kitchen ID: ") + e.what());
        throw;
    }
}

QCoro::Task<Json> ProductSqlite::updateProduct(Json edit) {
    Database* db = co_await m_dbHelper.database();
    const auto status = [](const char* status, const std::string& message) {
        Json map = Json::object();
        map["status"] = status;
        map["message"] = message;
        return map;
    };
    try {
        const std::optional<long long> id = ReadRules::optInt(edit, "id");
        if (!id)
            co_return status("error", "❌ Product ID is required.");
        Log::line("📌 Updating Product ID: " + std::to_string(*id));
        SqlArgs byId{*id};
        const Rows found = co_await db->rawQuery("SELECT type FROM products WHERE id = ?", byId);
        if (found.empty())
            co_return status("error", "❌ Product not found.");

        // Only what the map holds non-null is changed.
        const auto changes = [&edit](std::initializer_list<std::pair<const char*, const char*>> fields) {
            Json values = Json::object();
            for (const auto& [column, key] : fields)
                if (edit.contains(key) && !edit[key].is_null())
                    values[column] = edit[key];
            if (!values.empty())
                values["updated_at"] = storeNow();
            return values;
        };

        Json product = changes({{"name", "name"}, {"sku", "sku"}});
        if (!product.empty()) {
            // The row and its search entry in one transaction.
            auto write = [product = std::move(product), id = *id](SqliteConnection& c) {
                const int changed = c.update("products", product, "id = ?", {id});
                if (ProductSearchIndex::present(c))
                    ProductSearchIndex::refresh(c, {id});
                return changed;
            };
            const int changed = co_await db->transaction(std::move(write));
            Log::line("✅ Product fields updated: " + std::to_string(changed) + " row(s).");
        }

        if (found.front()["type"] == "single") {
            const Rows variations =
                co_await db->rawQuery("SELECT id FROM product_variations WHERE product_id = ?", byId);
            if (!variations.empty()) {
                Json prices = changes({{"dpp_inc_tax", "single_dpp"}, {"sp_inc_tax", "single_dsp"}});
                if (!prices.empty()) {
                    SqlArgs variationId{variations.front()["id"]};
                    const int changed = co_await db->update("product_variations", std::move(prices), "id = ?",
                                                            std::move(variationId));
                    Log::line("✅ Variation updated: " + std::to_string(changed) + " row(s).");
                }
            }
        }
        co_return status("success", "✅ Product and variation updated successfully.");
    } catch (const std::exception& e) {
        co_return status("error", std::string("❌ Error: ") + e.what());
    }
}

QCoro::Task<CataloguePageOutcome> ProductSqlite::insertCataloguePage(CataloguePage page) {
    Database* db = co_await m_dbHelper.database();
    auto write = [page = std::move(page)](SqliteConnection& c) mutable { return writePage(c, page); };
    co_return co_await db->run(std::move(write));
}
