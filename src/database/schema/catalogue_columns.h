#pragma once

#include "database/schema/record_columns.h"
#include "database/schema/table_columns.h"
#include "model/combo_variation_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"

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

// The same tables as written from a downloaded record: each column's value
// from the record's member (valuesOf gives the map the stores take).
const RecordColumns<ProductModel>& productRecords();
const RecordColumns<VariationModel>& variationRecords();
const RecordColumns<ComboVariationModel>& comboRecords();

} // namespace CatalogueColumns
