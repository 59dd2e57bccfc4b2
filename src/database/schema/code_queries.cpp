/*
 * Builds the statement bodies that look a code up, one among products and one among variations.
 * Both bind the folded code first, then inScope appends the shared conditions, so placeholders and
 * args grow in step: code, location, optional category.
 */
#include "database/schema/code_queries.h"

#include <QString>

namespace CodeQueries {

namespace {

// The scope's conditions on products and their location link, then the
// category's when given.
void inScope(ProductQueries::Query& q, const Json& location, std::optional<long long> categoryId) {
    // This piece starts with AND, so the body must already hold a WHERE condition when it is
    // appended.
    q.body += " AND product_locations.location_id = ? AND products.is_inactive = 0"
              " AND products.not_for_selling = 0";
    q.args.push_back(location);
    // Without a category neither the condition nor its value is added, which keeps the
    // placeholders and args equal in number.
    if (categoryId) {
        q.body += " AND products.category_id = ?";
        q.args.emplace_back(*categoryId);
    }
}

} // namespace

// QString lower-cases without regard to the system locale: "AbC-1" becomes "abc-1".
std::string folded(const std::string& code) {
    return QString::fromStdString(code).toLower().toStdString();
}

// The body leaves out the SELECT keyword, so the caller supplies it along with its row limit. Code
// "AB1", location 3 and category 7 give the args "ab1", 3, 7.
ProductQueries::Query productsWithSku(const Json& location, std::optional<long long> categoryId,
                                      const std::string& code) {
    // LOWER(sku) is the indexed expression: the local store has an index on it.
    ProductQueries::Query q{" products.id FROM products"
                            " INNER JOIN product_locations ON products.id = product_locations.product_id"
                            " WHERE LOWER(products.sku) = ?",
                            "products.id",
                            {folded(code)}};
    inScope(q, location, categoryId);
    return q;
}

ProductQueries::Query variationsWithSubSku(const Json& location, std::optional<long long> categoryId,
                                           const std::string& code) {
    ProductQueries::Query q{" product_variations.variation_id FROM product_variations"
                            " INNER JOIN products ON products.id = product_variations.product_id"
                            " INNER JOIN product_locations ON products.id = product_locations.product_id"
                            " WHERE LOWER(product_variations.sub_sku) = ?",
                            "product_variations.id",
                            {folded(code)}};
    inScope(q, location, categoryId);
    return q;
}

} // namespace CodeQueries
