/*
 * Fetches the business locations through the shared reference fetch, read as BusinessLocation
 * records.
 */
#include "api/business_location_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<BusinessLocation>> BusinessLocationService::fetchBusinessLocations() {
    return ReferenceFetch::records<BusinessLocation>(ReferenceFetch::businessLocations);
}
