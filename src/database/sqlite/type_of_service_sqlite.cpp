/*
 * Passes service type reads and inserts to the shared reference routines; neither method is a
 * coroutine itself, so the routine's own task is returned.
 */
#include "database/sqlite/type_of_service_sqlite.h"

#include "database/sqlite/reference_sqlite.h"

QCoro::Task<Rows> TypeOfServiceSqlite::getTypesOfService(std::optional<long long> id) {
    return ReferenceSqlite::read(m_dbHelper, ReferenceColumns::typesOfService().info, id);
}

QCoro::Task<long long> TypeOfServiceSqlite::insertTypeOfService(TypeOfService service) {
    return ReferenceSqlite::insertRowId(m_dbHelper, ReferenceColumns::typesOfService(), std::move(service));
}
