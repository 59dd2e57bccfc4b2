#pragma once

#include "model/taxonomy_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The product categories of the back office as one flat list: each category
// followed by its own sub-categories (one level), then the next category.
class TaxonomyService {
public:
    QCoro::Task<std::vector<TaxonomyModel>> fetchTaxonomies();
};
