#pragma once

#include <vector>

// What a code names exactly in the catalogue: the products whose SKU equals
// it and, only when none does, the variations whose sub-SKU equals it. At
// most two of each are read: enough to tell one from several.
struct CodeMatch {
    std::vector<long long> productIds;
    std::vector<long long> variationIds;
};
