/*
 * Passes price group reads, without a filter, and inserts to ReferenceSqlite, using the insert
 * that gives a row id and not a status map.
 */
#include "database/sqlite/location_price_group_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> LocationPriceGroupSqlite::getLocationPriceGroups() {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::locationPriceGroups().info, std::nullopt);
}

QCoro::Task<long long> LocationPriceGroupSqlite::insertLocationPriceGroup(LocationPriceGroup group) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::locationPriceGroups(),
                                        std::move(group));
}
