#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/brand_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Brands: read from the store that selectedServer names at each call, and
// copied from the back office record by record (see ReferenceKinds).
class BrandController : private ReferenceController<BrandModel> {
public:
    BrandController();

    QCoro::Task<std::vector<BrandModel>> getBrands() { return read(); }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineBrands() { return download(); }
    QCoro::Task<Json> addBrand(BrandModel brand) { return ReferenceController::add(std::move(brand)); }
};
