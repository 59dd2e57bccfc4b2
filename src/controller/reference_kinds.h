#pragma once

#include "controller/download_result.h"
#include "controller/reference_kind_row.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// The eleven reference-data kinds the point of sale copies from the back
// office, each listed once with its client, its store description, its
// download texts and its quirks (ReferenceKindRow).
namespace ReferenceKinds {

extern const ReferenceKindRow<BrandModel> brands;
extern const ReferenceKindRow<UnitModel> units;
extern const ReferenceKindRow<TaxonomyModel> taxonomies;
extern const ReferenceKindRow<WarrantyModel> warranties;
extern const ReferenceKindRow<TableModel> tables;
extern const ReferenceKindRow<TypeOfService> typesOfService;
extern const ReferenceKindRow<WaiterModel> waiters;
extern const ReferenceKindRow<PaymentMethod> paymentMethods;
extern const ReferenceKindRow<ExpenseCategory> expenseCategories;
extern const ReferenceKindRow<BusinessLocation> businessLocations;
extern const ReferenceKindRow<LocationPriceGroup> locationPriceGroups;

// A kind with its record type left out, for code that walks every kind.
struct Entry {
    const char* word;
    // The kind's table, as the delete service names it.
    std::string table;
    // A download by a controller made for it; never throws.
    QCoro::Task<DownloadResult> (*download)();
    // How many records the chosen store holds.
    QCoro::Task<long long> (*count)();
};

// Every kind, in the order above.
const std::vector<Entry>& all();

} // namespace ReferenceKinds
