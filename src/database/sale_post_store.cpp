/*
 * Turns a database row into a Row and builds the query for sales synchronised under a server id,
 * for the stores to share.
 */
#include "database/sale_post_store.h"

#include "model/read_rules.h"

SalePostStore::Row SalePostStore::rowFrom(const Json& row) {
    Row read;
    const Json key = ReadRules::valueOrNull(row, "post_key");
    read.key = key.is_string() ? key.get<std::string>() : std::string();
    // A state without a whole number counts as 1, so null gives unknown, as 7 does; only 0 gives
    // free.
    const long long state = ReadRules::wholeNumberOf(ReadRules::valueOrNull(row, "state")).value_or(1);
    // A state this version does not know is treated as the most careful one.
    read.state = state == 0 ? State::free : state == 2 ? State::settled : State::unknown;
    read.taken = ReadRules::wholeNumberOf(ReadRules::valueOrNull(row, "taken")).value_or(0) != 0;
    return read;
}

// The online_sale_id test leaves out settled sales, since settleSaleSql sets is_sync without an
// online id.
std::string SalePostStore::synchronisedSalesSql(bool oneSale) {
    return std::string("SELECT id FROM sells WHERE is_sync = 1 AND online_sale_id IS NOT NULL") +
           (oneSale ? " AND id = ?" : "");
}
