/*
 * Makes one 64-bit id out of two by writing their decimal digits side by side, and words the
 * message for a pair whose id is already held. The Json form checks type and range, then hands
 * over to the integer form, which checks sign and overflow.
 */
#include "database/schema/link_id.h"

#include <charconv>
#include <string>

namespace LinkId {

long long join(long long productId, long long otherId) {
    const std::string ids = std::to_string(productId) + " and " + std::to_string(otherId);
    if (productId < 0 || otherId < 0)
        throw LinkIdError("Cannot form a link id from the negative id in " + ids);
    // 12 and 34 give "1234". Different pairs can meet: 1 and 23 give 123, and so do 12 and 3,
    // which is the case skippedLine reports.
    const std::string digits = std::to_string(productId) + std::to_string(otherId);
    long long id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw LinkIdError("The link id of " + ids + " (" + digits + ") does not fit a 64-bit integer");
    return id;
}

long long join(const Json& productId, const Json& otherId) {
    // Fractions, texts, booleans and null stop here, before get could convert or reject them.
    for (const Json* v : {&productId, &otherId})
        if (!v->is_number_integer())
            throw LinkIdError("Cannot form a link id from " + v->dump() + ": the ids must be whole numbers");
    // An unsigned value beyond 64 signed bits must not wrap into a negative id.
    for (const Json* v : {&productId, &otherId})
        if (v->is_number_unsigned() && v->get<unsigned long long>() > 9223372036854775807ULL)
            throw LinkIdError("The id " + v->dump() + " does not fit a 64-bit integer");
    return join(productId.get<long long>(), otherId.get<long long>());
}

// Calls join again, so it throws LinkIdError for a pair that has no link id.
std::string skippedLine(const std::string& what, long long productId, long long otherId,
                        long long heldProduct, long long heldOther) {
    return "⚠️ Skipped " + what + " of product " + std::to_string(productId) + " and " +
           std::to_string(otherId) + ": its id " + std::to_string(join(productId, otherId)) +
           " is held by product " + std::to_string(heldProduct) + " and " + std::to_string(heldOther);
}

} // namespace LinkId
