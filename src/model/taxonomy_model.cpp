/*
 * Converts a category tree between JSON and TaxonomyModel. Both directions call themselves for the
 * sub-categories, so a tree of any depth is handled with the same rules at each level.
 */
#include "model/taxonomy_model.h"

#include "model/read_rules.h"

using namespace JsonUtil;
using namespace ReadRules;

TaxonomyModel TaxonomyModel::fromJson(const Json& json) {
    TaxonomyModel t;
    t.id = requireInt(json, "id");
    t.name = requireString(json, "name");
    t.businessId = requireInt(json, "business_id");
    t.shortCode = optString(json, "short_code");
    // Required at each level, so a sub-category must carry its own parent_id; it is not filled in
    // from the enclosing category.
    t.parentId = requireInt(json, "parent_id");
    t.createdBy = requireInt(json, "created_by");
    t.categoryType = requireString(json, "category_type");
    t.description = optString(json, "description");
    t.slug = optString(json, "slug");
    t.deletedAt = optDateTime(json, "deleted_at");
    t.createdAt = dateTime(json, "created_at");
    t.updatedAt = dateTime(json, "updated_at");
    // Children keep the order of the list. An error in a nested category passes up through all
    // levels and refuses the whole tree.
    for (const Json& sub : objectList(json, "sub_categories"))
        t.subCategories.push_back(fromJson(sub));
    return t;
}

Json TaxonomyModel::toJson() const {
    // An array from the start, so a category without children writes [] and not null.
    Json subs = Json::array();
    for (const auto& sub : subCategories)
        subs.push_back(sub.toJson());
    return Json{{"id", id},
                {"name", name},
                {"business_id", businessId},
                {"short_code", orNull(shortCode)},
                {"parent_id", parentId},
                {"created_by", createdBy},
                {"category_type", categoryType},
                {"description", orNull(description)},
                {"slug", orNull(slug)},
                {"deleted_at", dateOrNull(deletedAt)},
                {"created_at", createdAt.toIso8601()},
                {"updated_at", updatedAt.toIso8601()},
                {"sub_categories", subs}};
}
