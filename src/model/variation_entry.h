#pragma once

#include "model/product_model.h"
#include "model/unit_model.h"
#include "model/variation_model.h"

#include <optional>
#include <vector>

// A variation with what a cart line shows of it: its product (none when the
// product is not sold here) and the product's units (empty unless asked for).
struct VariationEntry {
    VariationModel variation;
    std::optional<ProductModel> product;
    std::vector<UnitModel> units;
};
