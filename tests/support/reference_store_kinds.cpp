/*
 * Builds one table that lets a test run the same check over many kinds of reference record, in the
 * local store and in the SQL Server one. A test picks a Kind by name or loops over them; its
 * fixture gives the JSON, an insert turns that into a record and stores it, and a read gives the
 * stored rows back. The lambdas make a new store object per call, so the table holds no connection
 * or store of its own.
 */
#include "reference_store_kinds.h"

#include "database/mssql/brand_mssql.h"
#include "database/mssql/business_location_mssql.h"
#include "database/mssql/expense_category_mssql.h"
#include "database/mssql/location_price_group_mssql.h"
#include "database/mssql/payment_method_mssql.h"
#include "database/mssql/table_mssql.h"
#include "database/mssql/taxonomy_mssql.h"
#include "database/mssql/type_of_service_mssql.h"
#include "database/mssql/unit_mssql.h"
#include "database/mssql/waiter_mssql.h"
#include "database/mssql/warranty_mssql.h"
#include "database/sqlite/brand_sqlite.h"
#include "database/sqlite/business_location_sqlite.h"
#include "database/sqlite/expense_categories_sqlite.h"
#include "database/sqlite/location_price_group_sqlite.h"
#include "database/sqlite/payment_methods_sqlite.h"
#include "database/sqlite/table_sqlite.h"
#include "database/sqlite/taxonomy_sqlite.h"
#include "database/sqlite/type_of_service_sqlite.h"
#include "database/sqlite/unit_sqlite.h"
#include "database/sqlite/waiter_sqlite.h"
#include "database/sqlite/warranty_sqlite.h"
#include "model/reference_fixtures.h"

#include <stdexcept>

namespace ReferenceStoreKinds {
namespace {

namespace F = ReferenceFixtures;

// Lets the local stores that answer a row id fit Kind::insertLocal, since a Task<long long> does
// not convert to a Task<Json>. The answer is a bare JSON number: id 5 becomes 5, not a map, so
// reading a "status" from it would throw. An error thrown by the insert passes through the
// co_await to the caller.
QCoro::Task<Json> rowIdAsJson(QCoro::Task<long long> task) {
    co_return Json(co_await std::move(task));
}

// The record read is thrown away, so a caller learns only whether fromJson accepted the row, by
// whether this throws. The record type is fixed by the template argument, which has to match the
// stores of the same entry.
template <typename R> std::function<void(const Json&)> reader() {
    return [](const Json& j) { R::fromJson(j); };
}

} // namespace

// Built on the first call and kept until the program ends, so references into the list stay valid
// and kind() can hand them out.
const std::vector<Kind>& kinds() {
    using C = MSSQLConnection;
    // Entries are filled by position, in the order of Kind's fields. Swapping a local and a server
    // function does not compile, as their parameters differ, but swapping name and table would, as
    // both are plain text. Each fixture call returns its own Json, so a test may change it without
    // touching the next one's.
    static const std::vector<Kind> all{
        {"waiter", "waiters", [] { return F::waiter(); },
         [](const Json& j) { return rowIdAsJson(WaiterSqlite().insertWaiter(WaiterModel::fromJson(j))); },
         [] { return WaiterSqlite().getWaiters(); },
         [](C& c, const Json& j) { return WaiterMSSQL(c).insertWaiter(WaiterModel::fromJson(j)); },
         [](C& c) { return WaiterMSSQL(c).getWaiters(); }, reader<WaiterModel>()},
        {"location", "BusinessLocations", [] { return F::businessLocation(); },
         [](const Json& j) {
             // No rowIdAsJson here: this store answers Json already, as the payment, expense and
             // taxonomy ones do.
             return BusinessLocationSqlite().insertBusinessLocation(BusinessLocation::fromJson(j));
         },
         [] { return BusinessLocationSqlite().getBusinessLocations(); },
         [](C& c, const Json& j) {
             // The lambda is a plain function and not a coroutine, so if fromJson throws, the
             // error leaves this call itself and no task is ever returned.
             return BusinessLocationMSSQL(c).insertBusinessLocation(BusinessLocation::fromJson(j));
         },
         [](C& c) { return BusinessLocationMSSQL(c).getBusinessLocations(); }, reader<BusinessLocation>()},
        {"payment", "PaymentMethods", [] { return F::paymentMethod(); },
         [](const Json& j) { return PaymentMethodSqlite().insertPaymentMethod(PaymentMethod::fromJson(j)); },
         [] { return PaymentMethodSqlite().getPaymentMethods(); },
         [](C& c, const Json& j) {
             return PaymentMethodMSSQL(c).insertPaymentMethod(PaymentMethod::fromJson(j));
         },
         [](C& c) { return PaymentMethodMSSQL(c).getPaymentMethods(); }, reader<PaymentMethod>()},
        {"expense", "expense_categories", [] { return F::expenseCategory(); },
         [](const Json& j) {
             return ExpenseCategorySqlite().insertExpenseCategory(ExpenseCategory::fromJson(j));
         },
         [] { return ExpenseCategorySqlite().getExpenseCategories(); },
         [](C& c, const Json& j) {
             return ExpenseCategoryMSSQL(c).insertExpenseCategory(ExpenseCategory::fromJson(j));
         },
         [](C& c) { return ExpenseCategoryMSSQL(c).getExpenseCategories(); }, reader<ExpenseCategory>()},
        {"table", "tables", [] { return F::table(); },
         [](const Json& j) { return rowIdAsJson(TableSqlite().insertTable(TableModel::fromJson(j))); },
         [] { return TableSqlite().getTables(); },
         [](C& c, const Json& j) { return TableMSSQL(c).insertTable(TableModel::fromJson(j)); },
         [](C& c) { return TableMSSQL(c).getTables(); }, reader<TableModel>()},
        {"service", "TypesOfService", [] { return F::typeOfService(); },
         [](const Json& j) {
             // Wrapped because this store answers a row id; the server insert below answers Json
             // and goes out as it is.
             return rowIdAsJson(TypeOfServiceSqlite().insertTypeOfService(TypeOfService::fromJson(j)));
         },
         [] { return TypeOfServiceSqlite().getTypesOfService(); },
         [](C& c, const Json& j) {
             return TypeOfServiceMSSQL(c).insertTypeOfService(TypeOfService::fromJson(j));
         },
         [](C& c) { return TypeOfServiceMSSQL(c).getTypesOfService(); }, reader<TypeOfService>()},
        {"taxonomy", "taxonomies", [] { return F::taxonomy(); },
         [](const Json& j) { return TaxonomySqlite().insertTaxonomy(TaxonomyModel::fromJson(j)); },
         [] { return TaxonomySqlite().getTaxonomies(); },
         [](C& c, const Json& j) { return TaxonomyMSSQL(c).insertTaxonomy(TaxonomyModel::fromJson(j)); },
         [](C& c) { return TaxonomyMSSQL(c).getTaxonomies(); }, reader<TaxonomyModel>()},
        {"unit", "units", [] { return F::unit(); },
         [](const Json& j) { return rowIdAsJson(UnitSqlite().insertUnit(UnitModel::fromJson(j))); },
         [] { return UnitSqlite().getUnits(); },
         [](C& c, const Json& j) { return UnitMSSQL(c).insertUnit(UnitModel::fromJson(j)); },
         [](C& c) { return UnitMSSQL(c).getUnits(); }, reader<UnitModel>()},
        {"brand", "brands", [] { return F::brand(); },
         [](const Json& j) { return rowIdAsJson(BrandSqlite().insertBrand(BrandModel::fromJson(j))); },
         [] { return BrandSqlite().getBrands(); },
         [](C& c, const Json& j) { return BrandMSSQL(c).insertBrand(BrandModel::fromJson(j)); },
         [](C& c) { return BrandMSSQL(c).getBrands(); }, reader<BrandModel>()},
        {"warranty", "warranties", [] { return F::warranty(); },
         [](const Json& j) {
             return rowIdAsJson(WarrantySqlite().insertWarranty(WarrantyModel::fromJson(j)));
         },
         [] { return WarrantySqlite().getWarranties(); },
         [](C& c, const Json& j) { return WarrantyMSSQL(c).insertWarranty(WarrantyModel::fromJson(j)); },
         [](C& c) { return WarrantyMSSQL(c).getWarranties(); }, reader<WarrantyModel>()},
        {"price", "LocationPriceGroup", [] { return F::locationPriceGroup(); },
         [](const Json& j) {
             return rowIdAsJson(
                 LocationPriceGroupSqlite().insertLocationPriceGroup(LocationPriceGroup::fromJson(j)));
         },
         [] { return LocationPriceGroupSqlite().getLocationPriceGroups(); },
         [](C& c, const Json& j) {
             return LocationPriceGroupMSSQL(c).insertLocationPriceGroup(LocationPriceGroup::fromJson(j));
         },
         [](C& c) { return LocationPriceGroupMSSQL(c).getLocationPriceGroups(); },
         reader<LocationPriceGroup>()},
    };
    return all;
}

// Compares the whole text with the entry's short name, not its table: "brand" finds the entry of
// table "brands", while "brands" throws. The first match wins, so a new entry needs a name not
// used yet.
const Kind& kind(const std::string& name) {
    for (const auto& k : kinds())
        if (name == k.name)
            return k;
    // The exception's text is the name asked for, which shows a misspelt one in the test output.
    throw std::out_of_range(name);
}

} // namespace ReferenceStoreKinds
