/*
 * Fetches the brand list through the shared reference fetch, read as BrandModel records.
 */
#include "api/brand_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<BrandModel>> BrandService::fetchBrands() {
    return ReferenceFetch::records<BrandModel>(ReferenceFetch::brands);
}
