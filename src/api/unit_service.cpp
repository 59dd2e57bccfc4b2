/*
 * Fetches unit records by handing the units source to ReferenceFetch::records.
 */
#include "api/unit_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<UnitModel>> UnitService::fetchUnits() {
    return ReferenceFetch::records<UnitModel>(ReferenceFetch::units);
}
