#pragma once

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

#include <functional>
#include <string>
#include <vector>

// The reference-data kinds the point of sale copies from the server. Both
// store families (SQLite and SQL Server) describe their tables here once, so
// the columns of a kind cannot drift apart between them.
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

enum class ColumnFill {
    Record,      // the value comes from the record
    CurrentTime, // the store stamps the time of the insert
};

template <typename Record> struct ReferenceColumn {
    std::string name;
    std::function<Json(const Record&)> value; // for ColumnFill::Record
    ColumnFill fill = ColumnFill::Record;
    // The SQL Server store keeps this text as base64 of its UTF-8 bytes.
    bool base64OnServer = false;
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

template <typename Record> struct ReferenceTable {
    ReferenceTableInfo info;
    // The columns an insert writes, in order.
    std::vector<ReferenceColumn<Record>> columns;

    // The insert's values in column order; `now` gives each stamped column
    // its own reading of the clock.
    Json row(const Record& record, const std::function<Json()>& now) const {
        Json out = Json::object();
        for (const auto& column : columns)
            out[column.name] = column.fill == ColumnFill::CurrentTime ? now() : column.value(record);
        return out;
    }
};

namespace ReferenceTables {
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
} // namespace ReferenceTables
