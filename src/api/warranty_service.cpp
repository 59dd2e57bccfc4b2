/*
 * Fetches warranty records by handing the warranties source to ReferenceFetch::records.
 */
#include "api/warranty_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<WarrantyModel>> WarrantyService::fetchWarranties() {
    return ReferenceFetch::records<WarrantyModel>(ReferenceFetch::warranties);
}
