/*
 * Passes the business location columns to the shared reference helpers, which read one or all
 * locations and report an insert as a status map.
 */
#include "database/sqlite/business_location_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> BusinessLocationSqlite::getBusinessLocations(std::optional<long long> locationId) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::businessLocations().info, locationId);
}

QCoro::Task<Json> BusinessLocationSqlite::insertBusinessLocation(BusinessLocation location) {
    return ReferenceSqlite::insertStatus(m_dbHelper, ReferenceColumns::businessLocations(),
                                         std::move(location));
}
