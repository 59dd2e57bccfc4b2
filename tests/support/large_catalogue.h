#pragma once

#include "helpers/json.h"

// A synthetic catalogue in the shape of the back office's product list, for
// load tests and the download benchmark: each product about 1 KB of JSON,
// every fifth with two variations (the others with one), all sold at
// business location 1.
namespace LargeCatalogue {

Json products(int count);

} // namespace LargeCatalogue
