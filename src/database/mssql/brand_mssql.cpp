/*
 * Hands brand reads and inserts to the shared ReferenceMSSQL helpers with the brands' column
 * description; std::nullopt asks for every row.
 */
#include "database/mssql/brand_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> BrandMSSQL::getBrands() {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::brands(), std::nullopt);
}

QCoro::Task<Json> BrandMSSQL::insertBrand(BrandModel brand) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::brands(), brand);
}
