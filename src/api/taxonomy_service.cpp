/*
 * Builds one flat list through ReferenceFetch::run, whose callback appends to a local vector.
 */
#include "api/taxonomy_service.h"

#include "api/reference_fetch.h"

QCoro::Task<std::vector<TaxonomyModel>> TaxonomyService::fetchTaxonomies() {
    std::vector<TaxonomyModel> out;
    std::function<void(const Json&)> each = [&out](const Json& category) {
        out.push_back(TaxonomyModel::fromJson(category));
        const auto subs = category.find("sub_categories");
        // A missing or non-array "sub_categories" adds nothing; an entry in it must pass
        // requireObject first.
        if (subs != category.end() && subs->is_array())
            for (const Json& sub : *subs)
                out.push_back(TaxonomyModel::fromJson(ReferenceFetch::requireObject(sub)));
    };
    co_await ReferenceFetch::run(ReferenceFetch::taxonomies, std::move(each));
    co_return out;
}
