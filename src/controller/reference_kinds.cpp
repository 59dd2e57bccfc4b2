/*
 * Defines one constant row per reference-data kind and lists them without their record types, so
 * that a caller can download or count any kind through plain function pointers. A row joins a
 * column description, a fetch and optional hooks. ReferenceController calls these hooks: add()
 * runs prepare on its own copy of the record before it asks for the chosen store, so whatever a
 * hook changes or throws comes ahead of the insert. The rows are template arguments of the listed
 * functions, and each call builds its own controller, which keeps only a reference to its row.
 */
#include "controller/reference_kinds.h"

#include "api/brand_service.h"
#include "api/business_location_service.h"
#include "api/expense_category_service.h"
#include "api/location_price_group_service.h"
#include "api/payment_method_service.h"
#include "api/table_service.h"
#include "api/taxonomy_service.h"
#include "api/type_of_service_service.h"
#include "api/unit_service.h"
#include "api/waiter_service.h"
#include "api/warranty_service.h"
#include "controller/master_data.h"
#include "controller/reference_controller.h"

#include <stdexcept>

namespace {

// A client made for the one fetch; the clients hold nothing between calls.
template <typename Service, typename Record, QCoro::Task<std::vector<Record>> (Service::*operation)()>
QCoro::Task<std::vector<Record>> fetchWith() {
    Service service;
    // Awaited here rather than returned as a task: the service lives in this coroutine's frame and
    // must last until its operation has finished.
    co_return co_await (service.*operation)();
}

// Edits the optional in place, so it must be given the record's own field and not a copy.
void noDescription(std::optional<std::string>& description) {
    MasterData::emptyWhenAbsent(description);
}

void typeOfServiceWrite(TypeOfService& service) {
    // The id holds a value after this: 7 stays 7, an absent one becomes 0. Several records without
    // id therefore all reach the store with the same id 0.
    service.id = service.id.value_or(0);
    MasterData::emptyWhenAbsent(service.description);
}

void taxonomyWrite(TaxonomyModel& taxonomy) {
    MasterData::emptyWhenAbsent(taxonomy.shortCode);
    MasterData::emptyWhenAbsent(taxonomy.description);
    MasterData::emptyWhenAbsent(taxonomy.slug);
}

void expenseCategoryWrite(ExpenseCategory& category) {
    // Tests for absence, not for the value, so an id of 0 passes. The throw leaves
    // ReferenceController::add() before the store is chosen, so nothing of this category is
    // written.
    if (!category.id)
        throw std::runtime_error("Expense category \"" + category.name + "\" has no id");
    MasterData::emptyWhenAbsent(category.code);
}

void businessLocationWrite(BusinessLocation& location) {
    location.id = location.id.value_or(0);
    // The list holds pointers because a braced list copies its elements: optionals held by value
    // would be filled in as copies and the location left as it was. A new optional text of the
    // model is covered only once it is named here.
    for (std::optional<std::string>* text :
         {&location.landmark, &location.country, &location.state, &location.city, &location.zipCode,
          &location.receiptPrinterType, &location.mobile, &location.alternateNumber, &location.email,
          &location.website, &location.featuredProducts, &location.customField1, &location.customField2,
          &location.customField3, &location.customField4})
        MasterData::emptyWhenAbsent(*text);
}

std::string describeTable(const TableModel& table) {
    return "📥 Storing table " + std::to_string(table.id) + ": " + table.name;
}

// Names only: a waiter record also carries contact, bank and identity details.
std::string describeWaiter(const WaiterModel& waiter) {
    return "📥 Storing waiter " + std::to_string(waiter.id) + ": " + waiter.firstName;
}

// Must cope with a missing id: a download prints this line before the write, so such a category
// gets here before expenseCategoryWrite rejects it. With id 12 and name Rent the line ends in "12:
// Rent", without one in "without id: Rent".
std::string describeExpenseCategory(const ExpenseCategory& category) {
    return "📥 Storing expense category " +
           (category.id ? std::to_string(*category.id) : std::string("without id")) + ": " + category.name;
}

template <typename Record, const ReferenceKindRow<Record>& kind> QCoro::Task<DownloadResult> download() {
    ReferenceController<Record> controller(kind);
    // The controller's download hands on a callback that holds the controller's address. Awaiting
    // it here keeps the controller in this frame until the last record is written; returning the
    // task directly would leave that address dangling.
    co_return co_await controller.download();
}

// Counts by reading and decoding the whole table without a filter, so the cost grows with the
// table and a row that the record's reader rejects throws to the caller, unlike a download. For a
// kind with a listLine, each count also prints all its rows.
template <typename Record, const ReferenceKindRow<Record>& kind> QCoro::Task<long long> count() {
    ReferenceController<Record> controller(kind);
    const std::vector<Record> records = co_await controller.read();
    co_return static_cast<long long>(records.size());
}

template <typename Record, const ReferenceKindRow<Record>& kind> ReferenceKinds::Entry entry() {
    // Calls the row's table function at once and copies the table name, while the two functions
    // are only pointed to and build no controller until they are called.
    return {kind.word, kind.table().info.table, &download<Record, kind>, &count<Record, kind>};
}

} // namespace

namespace ReferenceKinds {

// Designated initialisers must follow the order in which ReferenceKindRow declares its members;
// those left out keep their defaults, and a null hook is skipped. The lambda fits prepare only
// because it captures nothing, as the member is a plain function pointer.
const ReferenceKindRow<BrandModel> brands{
    .word = "brands",
    .table = &ReferenceColumns::brands,
    .fetch = &fetchWith<BrandService, BrandModel, &BrandService::fetchBrands>,
    .storeTexts = {.inserted = "Brand inserted successfully", .notInserted = "❌ Failed to insert brand"},
    .prepare = [](BrandModel& brand) { noDescription(brand.description); },
};

// Without a prepare hook, add() passes each unit to the store just as it was fetched.
const ReferenceKindRow<UnitModel> units{
    .word = "units",
    .table = &ReferenceColumns::units,
    .fetch = &fetchWith<UnitService, UnitModel, &UnitService::fetchUnits>,
    .storeTexts = {.inserted = "Unit inserted successfully", .notInserted = "❌ Failed to insert unit"},
};

// The local store answers with its own status map.
const ReferenceKindRow<TaxonomyModel> taxonomies{
    .word = "taxonomies",
    .table = &ReferenceColumns::taxonomies,
    .fetch = &fetchWith<TaxonomyService, TaxonomyModel, &TaxonomyService::fetchTaxonomies>,
    .prepare = &taxonomyWrite,
};

// The description is handed over as held (the store writes the empty text for none).
const ReferenceKindRow<WarrantyModel> warranties{
    .word = "warranties",
    .table = &ReferenceColumns::warranties,
    .fetch = &fetchWith<WarrantyService, WarrantyModel, &WarrantyService::fetchWarranties>,
    .storeTexts = {.parseErrorLine = "❌ Error parsing warranty JSON: ",
                   .inserted = "Warranty inserted successfully",
                   .notInserted = "❌ Failed to insert warranty"},
};

// The description is handed over as held (the store writes the empty text for none).
const ReferenceKindRow<TableModel> tables{
    .word = "tables",
    .table = &ReferenceColumns::tables,
    .fetch = &fetchWith<TableService, TableModel, &TableService::fetchTables>,
    .storeTexts = {.localRowsLine = "📋 Tables: ",
                   .inserted = "Table inserted successfully",
                   .notInserted = "❌ Failed to insert table"},
    .describe = &describeTable,
};

// A type of service without id is written with id 0.
const ReferenceKindRow<TypeOfService> typesOfService{
    .word = "types of service",
    .table = &ReferenceColumns::typesOfService,
    .fetch = &fetchWith<TypeOfServiceService, TypeOfService, &TypeOfServiceService::fetchTypesOfService>,
    .storeTexts = {.inserted = "Type of service inserted successfully",
                   .notInserted = "❌ Failed to insert type of service"},
    .prepare = &typeOfServiceWrite,
};

// The staff PIN is never stored: its column is left NULL in the description.
const ReferenceKindRow<WaiterModel> waiters{
    .word = "waiters",
    .table = &ReferenceColumns::waiters,
    .fetch = &fetchWith<WaiterService, WaiterModel, &WaiterService::fetchWaiters>,
    .storeTexts = {.inserted = "Waiter inserted successfully", .notInserted = "❌ Failed to insert waiter"},
    .describe = &describeWaiter,
};

// The local store answers with its own status map; the record's id is not written.
const ReferenceKindRow<PaymentMethod> paymentMethods{
    .word = "payment methods",
    .table = &ReferenceColumns::paymentMethods,
    .fetch = &fetchWith<PaymentMethodService, PaymentMethod, &PaymentMethodService::fetchPaymentMethods>,
};

// A category without id fails its write, which ends the download there.
const ReferenceKindRow<ExpenseCategory> expenseCategories{
    .word = "expense categories",
    .table = &ReferenceColumns::expenseCategories,
    .fetch =
        &fetchWith<ExpenseCategoryService, ExpenseCategory, &ExpenseCategoryService::fetchExpenseCategories>,
    .prepare = &expenseCategoryWrite,
    .describe = &describeExpenseCategory,
};

// The local store answers with its own status map; every read shows the
// decoded rows, from either store.
const ReferenceKindRow<BusinessLocation> businessLocations{
    .word = "business locations",
    .table = &ReferenceColumns::businessLocations,
    .fetch = &fetchWith<BusinessLocationService, BusinessLocation,
                        &BusinessLocationService::fetchBusinessLocations>,
    .prepare = &businessLocationWrite,
    .listLine = "🏢 Business locations: ",
};

// Has neither prepare nor describe: groups are stored with the values they came with, and a
// download gets no describing line for them.
const ReferenceKindRow<LocationPriceGroup> locationPriceGroups{
    .word = "location price groups",
    .table = &ReferenceColumns::locationPriceGroups,
    .fetch = &fetchWith<LocationPriceGroupService, LocationPriceGroup,
                        &LocationPriceGroupService::fetchLocationPriceGroups>,
    .storeTexts = {.inserted = "Location price group inserted successfully",
                   .notInserted = "❌ Failed to insert location price group"},
};

const std::vector<Entry>& all() {
    // Built on the first call and kept to the program's end, so the returned reference stays
    // valid. A new kind needs its row above, its extern declaration in the header and an entry
    // here: a row without an entry still compiles, but code that walks this list passes it by.
    // Keep the order the same as in the header.
    static const std::vector<Entry> kinds{
        entry<BrandModel, brands>(),
        entry<UnitModel, units>(),
        entry<TaxonomyModel, taxonomies>(),
        entry<WarrantyModel, warranties>(),
        entry<TableModel, tables>(),
        entry<TypeOfService, typesOfService>(),
        entry<WaiterModel, waiters>(),
        entry<PaymentMethod, paymentMethods>(),
        entry<ExpenseCategory, expenseCategories>(),
        entry<BusinessLocation, businessLocations>(),
        entry<LocationPriceGroup, locationPriceGroups>(),
    };
    return kinds;
}

} // namespace ReferenceKinds
