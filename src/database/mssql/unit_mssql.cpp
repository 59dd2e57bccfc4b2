/*
 * Reads and inserts units through the shared ReferenceMSSQL functions, both under the units()
 * column description, so they agree on columns.
 */
#include "database/mssql/unit_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> UnitMSSQL::getUnits(std::optional<long long> unitId) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::units(), unitId);
}

QCoro::Task<Json> UnitMSSQL::insertUnit(UnitModel unit) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::units(), unit);
}
