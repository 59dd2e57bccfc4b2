/*
 * Fetches service types by handing the typesOfService source to ReferenceFetch::records.
 */
#include "api/type_of_service_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<TypeOfService>> TypeOfServiceService::fetchTypesOfService() {
    return ReferenceFetch::records<TypeOfService>(ReferenceFetch::typesOfService);
}
