#pragma once

#include "database/sqlite_connection.h" // SqlArgs
#include "helpers/json.h"

#include <optional>
#include <string>
#include <vector>

// The product listing and search that the local and the SQL Server product
// stores share: which products, in which order, with which bound values. Each
// store adds only its own way of limiting the rows (LIMIT or TOP).
namespace ProductQueries {

struct Query {
    // From " products.* FROM ..." through the WHERE clause.
    std::string body;
    // After ORDER BY.
    std::string order;
    // The values of the body's and then the order's placeholders.
    SqlArgs args;
};

// The terminal's location; null when unset, which matches no link.
Json selectedLocation();

// Sellable products linked to the location, one of them when an id is given,
// by name (equal names by id).
Query listing(const Json& location, std::optional<long long> productId);

// The listing's id, name and SKU alone, for lists of product cards.
Query listingCards(const Json& location);

// How a store family compares typed text with names and SKUs.
enum class TextMatch {
    // Both sides through pos_fold(), the local store's TextFold function,
    // found with instr().
    folded,
    // LIKE in the database's collation (SQL Server): it decides on case.
    collation,
};

// The cards' listing narrowed to products whose name or SKU holds the text
// as it stands (no wildcards), the text always a bound value.
Query listingCardsHolding(const Json& location, const std::string& text, TextMatch match);

// "%text%" for T-SQL LIKE, the text's own %, _ and [ in brackets so that
// each means itself.
std::string tsqlContaining(const std::string& text);

// The ids a statement names at most: readers of many ids split them into
// statements of this many (SQL Server takes about 2100 bound values).
constexpr size_t idsPerStatement = 500;

// The ids in runs of at most idsPerStatement, in order.
std::vector<std::vector<long long>> inRuns(const std::vector<long long>& ids);
// " IN (?, ?, ...)" for that many values.
std::string placeholders(size_t count);

// The listing narrowed to the products among the ids (at most
// idsPerStatement of them).
Query listingOf(const Json& location, const std::vector<long long>& productIds);

// Sellable products of the location whose name or SKU holds the query
// (without regard to case), optionally of one brand and category: an equal
// SKU first, then names that start with it, then the rest, each by name
// (equal names by id). The query is folded here (TextFold) and matched as
// it stands: a typed % or _ means itself.
Query search(const Json& location, std::optional<long long> brandId, std::optional<long long> categoryId,
             const std::string& query, TextMatch match);

} // namespace ProductQueries
