#pragma once

#include "helpers/json.h"

#include <exception>
#include <string>
#include <vector>

// The rows of one downloaded catalogue page in the maps the stores write:
// products, product-location links ("product_id", "location_id"), variations
// and combo components, stored in that order.
struct CataloguePage {
    std::vector<Json> products;
    std::vector<Json> productLocations;
    std::vector<Json> variations;
    std::vector<Json> comboVariations;

    bool empty() const {
        return products.empty() && productLocations.empty() && variations.empty() && comboVariations.empty();
    }
};

// What storing a page did. The rows before the refusal stay stored; none
// after it is tried. The console lines are those of the rows in order, for
// the caller to write.
struct CataloguePageOutcome {
    long long productsStored = 0;
    long long linksSkipped = 0; // links whose joined id another pair holds
    std::vector<std::string> lines;
    std::exception_ptr refusal;
};
