/*
 * Hands reads and inserts to the shared ReferenceMSSQL helpers with the business locations' column
 * description; an unset locationId travels on as the missing filter.
 */
#include "database/mssql/business_location_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> BusinessLocationMSSQL::getBusinessLocations(std::optional<long long> locationId) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::businessLocations(), locationId);
}

QCoro::Task<Json> BusinessLocationMSSQL::insertBusinessLocation(BusinessLocation location) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::businessLocations(), location);
}
