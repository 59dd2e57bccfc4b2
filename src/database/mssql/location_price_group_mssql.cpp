/*
 * Reads and inserts location price groups through the generic ReferenceMSSQL functions, which take
 * the table's column description from the shared schema.
 */
#include "database/mssql/location_price_group_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> LocationPriceGroupMSSQL::getLocationPriceGroups() {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::locationPriceGroups(), std::nullopt);
}

QCoro::Task<Json> LocationPriceGroupMSSQL::insertLocationPriceGroup(LocationPriceGroup group) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::locationPriceGroups(), group);
}
