#pragma once

#include "database/schema/record_columns.h"
#include "helpers/json.h"
#include "model/brand_model.h"
#include "model/business_location_model.h"
#include "model/expense_category_model.h"
#include "model/location_price_group_model.h"
#include "model/payment_method_model.h"
#include "model/table_model.h"
#include "model/taxonomy_model.h"
#include "model/type_of_service_model.h"
#include "model/unit_model.h"
#include "model/waiter_model.h"
#include "model/warranty_model.h"

#include <string>
#include <vector>

// The reference-data kinds the point of sale copies from the server. Both
// store families (SQLite and SQL Server) write their tables from these
// descriptions, so the columns of a kind cannot drift apart between them.
enum class ReferenceKind {
    Waiter,
    BusinessLocation,
    PaymentMethod,
    ExpenseCategory,
    Table,
    TypeOfService,
    Taxonomy,
    Unit,
    Brand,
    Warranty,
    LocationPriceGroup,
};

struct ReferenceTableInfo {
    ReferenceKind kind;
    std::string table;
    // The kind as console lines name it ("📌 Inserting Type of Service...").
    std::string kindWord;
    // Columns compared with a read's argument (any of them may match); empty
    // when the read takes no argument.
    std::vector<std::string> readFilter;
};

// One reference-data table: what its reads look at and the columns an insert
// writes, in order, each read from the record, stamped or left NULL.
template <typename Record> struct ReferenceTable {
    ReferenceTable(ReferenceTableInfo tableInfo, std::vector<typename RecordColumns<Record>::Column> list)
        : info(std::move(tableInfo)), columns(info.table, std::move(list)) {}

    ReferenceTableInfo info;
    RecordColumns<Record> columns;
};

namespace ReferenceColumns {
const ReferenceTable<WaiterModel>& waiters();
const ReferenceTable<BusinessLocation>& businessLocations();
const ReferenceTable<PaymentMethod>& paymentMethods();
const ReferenceTable<ExpenseCategory>& expenseCategories();
const ReferenceTable<TableModel>& tables();
const ReferenceTable<TypeOfService>& typesOfService();
const ReferenceTable<TaxonomyModel>& taxonomies();
const ReferenceTable<UnitModel>& units();
const ReferenceTable<BrandModel>& brands();
const ReferenceTable<WarrantyModel>& warranties();
const ReferenceTable<LocationPriceGroup>& locationPriceGroups();
} // namespace ReferenceColumns
