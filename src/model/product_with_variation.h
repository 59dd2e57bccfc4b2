#pragma once

#include "model/product_model.h"
#include "model/variation_model.h"

// A variation with its product, for the tickets.
struct ProductWithVariation {
    ProductModel product;
    VariationModel variation;
};
