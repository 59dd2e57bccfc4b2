/*
 * Reads and inserts warranties through the shared ReferenceMSSQL functions, both given the same
 * connection and the warranties() column description.
 */
#include "database/mssql/warranty_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> WarrantyMSSQL::getWarranties(std::optional<long long> id) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::warranties(), id);
}

QCoro::Task<Json> WarrantyMSSQL::insertWarranty(WarrantyModel warranty) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::warranties(), warranty);
}
