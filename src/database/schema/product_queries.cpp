/*
 * Builds the body, ORDER BY text and bound values of product reads as plain data; nothing here
 * runs SQL. All the queries start from one join of products with product_locations, and the
 * narrower ones take a wider query and append conditions to its body and values to its args.
 * Placeholders are positional, so each appended "?" needs its value appended in the same order,
 * and the order's values must come after all of the body's.
 */
#include "database/schema/product_queries.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/text_fold.h"

#include <algorithm>

namespace ProductQueries {

namespace {
// Starts after the word SELECT so that a row limit such as TOP can go in front of the columns. The
// inner join leaves out a product with no location link.
const char* const kLinkedProducts =
    " products.* FROM products"
    " INNER JOIN product_locations ON products.id = product_locations.product_id";
} // namespace

Json selectedLocation() {
    const auto id = Settings::instance().getInt(SettingsKeys::selectedLocationId);
    // A null is bound as SQL NULL, and "=" with NULL is never true, so the listing comes back
    // empty instead of showing every location.
    return id ? Json(*id) : Json();
}

Query listing(const Json& location, std::optional<long long> productId) {
    Query q{std::string(kLinkedProducts) + " WHERE products.is_inactive = 0 AND products.not_for_selling = 0"
                                           " AND product_locations.location_id = ?",
            "products.name, products.id",
            {location}};
    // Appending works because the body ends inside the WHERE clause; the sort text is held apart
    // in order.
    if (productId) {
        q.body += " AND products.id = ?";
        q.args.emplace_back(*productId);
    }
    return q;
}

Query listingCards(const Json& location) {
    Query q = listing(location, std::nullopt);
    static const std::string all = " products.*";
    // Cuts the 11 characters of " products.*" off the front and puts three columns in their place.
    // This relies on kLinkedProducts beginning with exactly that text, so change the two together.
    q.body = " products.id, products.name, products.sku" + q.body.substr(all.size());
    return q;
}

Query listingCardsHolding(const Json& location, const std::string& text, TextMatch match) {
    Query q = listingCards(location);
    if (match == TextMatch::folded) {
        // instr() finds the text as it stands: nothing in it is a wildcard.
        q.body += " AND (instr(pos_fold(products.name), ?) > 0 OR instr(pos_fold(products.sku), ?) > 0)";
        // Must be folded the same way as pos_fold() folds the columns, or instr() would miss
        // matches. It is bound twice, once for the name and once for the SKU.
        const std::string needle = TextFold::folded(text);
        q.args.emplace_back(needle);
        q.args.emplace_back(needle);
        return q;
    }
    const std::string pattern = tsqlContaining(text);
    q.body += " AND (products.name LIKE ? OR products.sku LIKE ?)";
    q.args.emplace_back(pattern);
    q.args.emplace_back(pattern);
    return q;
}

namespace {
// The text for T-SQL LIKE: its own characters stand in brackets to mean themselves.
std::string tsqlLiteral(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        // A closing bracket needs no treatment, as it is special only after an opening one. For
        // example, "5%_a]" becomes "5[%][_]a]".
        if (c == '%' || c == '_' || c == '[')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern;
}
} // namespace

std::string tsqlContaining(const std::string& text) {
    return "%" + tsqlLiteral(text) + "%";
}

std::vector<std::vector<long long>> inRuns(const std::vector<long long>& ids) {
    std::vector<std::vector<long long>> runs;
    // 1200 ids give runs of 500, 500 and 200; no ids give no runs, so a run is never empty.
    for (size_t from = 0; from < ids.size(); from += idsPerStatement)
        runs.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(from),
                          ids.begin() +
                              static_cast<std::ptrdiff_t>(std::min(ids.size(), from + idsPerStatement)));
    return runs;
}

std::string placeholders(size_t count) {
    std::string text = " IN (";
    // The first placeholder goes without a comma: a count of 3 gives " IN (?, ?, ?)". T-SQL does
    // not accept the empty list that a count of 0 gives.
    for (size_t i = 0; i < count; ++i)
        text += i ? ", ?" : "?";
    return text + ")";
}

Query listingOf(const Json& location, const std::vector<long long>& productIds) {
    // Rows come back by name, not in the order of the ids, and ids that are not sellable or not
    // linked to the location are simply missing.
    Query q = listing(location, std::nullopt);
    q.body += " AND products.id" + placeholders(productIds.size());
    for (long long id : productIds)
        q.args.emplace_back(id);
    return q;
}

Query search(const Json& location, std::optional<long long> brandId, std::optional<long long> categoryId,
             const std::string& query, TextMatch match) {
    const std::string lower = TextFold::folded(query);
    // The text always means itself: instr() has no wildcards, and on SQL
    // Server LIKE's own characters stand in brackets. Locally both sides
    // fold alike through pos_fold(); SQL Server's collation decides there.
    const bool local = match == TextMatch::folded;
    const std::string holds =
        local ? " AND (instr(pos_fold(products.name), ?) > 0 OR instr(pos_fold(products.sku), ?) > 0)"
              : " AND (LOWER(products.name) LIKE ? OR LOWER(products.sku) LIKE ?)";
    const std::string contains = local ? lower : tsqlContaining(lower);
    Query q{std::string(kLinkedProducts) +
                " WHERE product_locations.location_id = ?"
                " AND products.is_inactive = 0 AND products.not_for_selling = 0" +
                holds,
            std::string(local ? "CASE WHEN pos_fold(products.sku) = ? THEN 0 WHEN "
                              : "CASE WHEN LOWER(products.sku) = ? THEN 0 WHEN ") +
                (local ? "instr(pos_fold(products.name), ?) = 1" : "LOWER(products.name) LIKE ?") +
                " THEN 1 ELSE 2 END, products.name, products.id",
            {location, contains, contains}};
    // The brand and category values go in before the two sort values below, since their
    // placeholders stand in the body.
    if (brandId) {
        q.body += " AND products.brand_id = ?";
        q.args.emplace_back(*brandId);
    }
    if (categoryId) {
        q.body += " AND products.category_id = ?";
        q.args.emplace_back(*categoryId);
    }
    // The sort's own values: the whole SKU first, compared with "=" and so without brackets, then
    // the start of the name, where LIKE needs the brackets and a closing "%".
    q.args.emplace_back(lower);
    q.args.emplace_back(local ? lower : tsqlLiteral(lower) + "%");
    return q;
}

} // namespace ProductQueries
