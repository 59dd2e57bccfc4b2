/*
 * Reads and inserts types of service by handing the shared ReferenceMSSQL functions the connection
 * and one column description, the same for both.
 */
#include "database/mssql/type_of_service_mssql.h"

#include "database/mssql/reference_mssql.h"

QCoro::Task<std::string> TypeOfServiceMSSQL::getTypesOfService(std::optional<long long> id) {
    return ReferenceMSSQL::read(m_connection, ReferenceColumns::typesOfService(), id);
}

QCoro::Task<Json> TypeOfServiceMSSQL::insertTypeOfService(TypeOfService service) {
    return ReferenceMSSQL::insert(m_connection, ReferenceColumns::typesOfService(), service);
}
