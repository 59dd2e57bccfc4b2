/*
 * Declares a category that owns its sub-categories by value, so copying one copies the whole tree
 * below it.
 */
#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>
#include <vector>

// A product category with its sub-categories (which may have their own).
struct TaxonomyModel {
    long long id = 0;
    std::string name;
    long long businessId = 0;
    std::optional<std::string> shortCode;
    long long parentId = 0;
    long long createdBy = 0;
    std::string categoryType;
    std::optional<std::string> description;
    std::optional<std::string> slug;
    std::optional<DateTime> deletedAt;
    DateTime createdAt;
    DateTime updatedAt;
    // std::vector may hold the type still being declared; a plain or optional member of that type
    // would not compile.
    std::vector<TaxonomyModel> subCategories;

    static TaxonomyModel fromJson(const Json& json);
    Json toJson() const;
};
