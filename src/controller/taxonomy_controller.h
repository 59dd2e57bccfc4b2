#pragma once

#include "controller/download_result.h"
#include "controller/reference_controller.h"
#include "helpers/json.h"
#include "model/taxonomy_model.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// Product categories and their sub-categories: read from the store that selectedServer names at each call,
// and copied from the back office record by record (see ReferenceKinds).
class TaxonomyController : private ReferenceController<TaxonomyModel> {
public:
    TaxonomyController();

    QCoro::Task<std::vector<TaxonomyModel>> getTaxonomies() { return read(); }
    // Never throws: the result says what was stored or what ended the download.
    QCoro::Task<DownloadResult> getOnlineTaxonomies() { return download(); }
    QCoro::Task<Json> addTaxonomy(TaxonomyModel taxonomy) {
        return ReferenceController::add(std::move(taxonomy));
    }
};
