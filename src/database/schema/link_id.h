#pragma once

#include "helpers/json.h"

#include <stdexcept>
#include <string>

// Ids of the link tables combo_variations and product_locations: the decimal
// digits of the product id followed by those of the other id (product 12,
// location 3: 123). Other terminals and the SQL Server tables use the same
// ids, so the formula stays; two pairs whose digits run together the same way
// get the same id, and the database's key refuses the second.
class LinkIdError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

namespace LinkId {

// Throws LinkIdError for a negative id or digits beyond a 64-bit integer.
long long join(long long productId, long long otherId);

// The same from two map values, which must be JSON integers.
long long join(const Json& productId, const Json& otherId);

// The console line of a link left out because another pair (held…) holds
// the id it would take; `what` names the link ("product location").
std::string skippedLine(const std::string& what, long long productId, long long otherId,
                        long long heldProduct, long long heldOther);

} // namespace LinkId
