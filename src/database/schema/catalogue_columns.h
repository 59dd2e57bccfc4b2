#pragma once

#include "database/schema/table_columns.h"

// What the catalogue stores write, in statement order.
namespace CatalogueColumns {

// 30 columns from the product map, then created_at and updated_at.
const TableColumns& products();
// id is the map's variation_id; the map's own dates are not used.
const TableColumns& variations();
// id is the link id of product_id and variation_id.
const TableColumns& comboVariations();
// id is the link id of product_id and location_id.
const TableColumns& productLocations();

} // namespace CatalogueColumns
