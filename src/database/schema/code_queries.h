#pragma once

#include "database/schema/product_queries.h"

#include <optional>
#include <string>

// The exact look-up of a scanned or typed code: products whose SKU equals
// it, then variations whose sub-SKU equals it, both within the search's
// scope (the location, active, for sale, the category when given). Shared by
// the local and the SQL Server catalogue; each adds its own row limit.
namespace CodeQueries {

// The code as the search compares it: lower-cased.
std::string folded(const std::string& code);

// " products.id FROM ... WHERE ..." of products whose SKU equals the code
// without regard to case, as the search ranks an equal SKU; by id.
ProductQueries::Query productsWithSku(const Json& location, std::optional<long long> categoryId,
                                      const std::string& code);

// " product_variations.variation_id FROM ..." of variations whose sub-SKU
// equals the code without regard to case and whose product is in scope; by
// row.
ProductQueries::Query variationsWithSubSku(const Json& location, std::optional<long long> categoryId,
                                           const std::string& code);

} // namespace CodeQueries
