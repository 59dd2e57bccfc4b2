/*
 * Lets a test run a whole checkout and look at what came out of it, and fills the stores such a
 * checkout reads. SaleSeams hands itself to CheckoutRun as both printer and shell events, so
 * prints and screens end up in one object. The seeding functions write through the application's
 * own stores, and wait on the event loop until the rows are in. One template seeds either
 * database, so both hold the same catalogue; it has to be in place before a checkout that sells
 * from it.
 */
#include "sale_fixture.h"

#include "controller/table_controller.h"
#include "controller/waiter_controller.h"
#include "database/mssql/payment_method_mssql.h"
#include "database/mssql/product_location_mssql.h"
#include "database/mssql/product_mssql.h"
#include "database/mssql/variation_mssql.h"
#include "database/mssql/warranty_mssql.h"
#include "database/sqlite/payment_methods_sqlite.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "database/sqlite/warranty_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "model/product_model.h"
#include "controller/checkout_catalogue.h"
#include "controller/checkout_run.h"
#include "controller/sale_poster.h"
#include "controller/store_sync_marks.h"

#include <algorithm>
#include <stdexcept>

SaleSeams::SaleSeams()
    : store(&m_records), catalogue(&CheckoutCatalogue::stores()), poster(&SalePoster::service()),
      marks(&StoreSyncMarks::shared()) {
    // Registers this object's own address, so it has to stay where it is until the destructor
    // uninstalls it.
    ShellEvents::install(this);
}

SaleSeams::~SaleSeams() {
    ShellEvents::uninstall(this);
}

QCoro::Task<void> SaleSeams::checkout(Json map) {
    // The port pointers are read here, as the run starts: a test replaces one before calling
    // checkout, and none may be null. This object goes in twice, once as the printer and once as
    // the shell events.
    CheckoutRun run(CheckoutPorts{*store, *catalogue, *this, *poster, *marks, *this});
    co_await run.run(std::move(map));
}

QCoro::Task<PrintReport> SaleSeams::print(Json payload, bool customer, bool modified, Json previousQuantities,
                                          std::string title, DrawerPulse pulse) {
    // Recorded before the error check, so a failed print still counts. With printerError set to
    // "no paper", prints() grows by one and the caller's co_await then throws that text.
    m_prints.push_back(
        Print{std::move(payload), customer, modified, std::move(previousQuantities), std::move(title), pulse});
    if (!printerError.empty())
        throw std::runtime_error(printerError);
    co_return printReport;
}

namespace {

// A local store answers a row id and throws on refusal; a SQL Server store
// answers a status map.
void stored(long long) {}
// Picked by the type of the answer, not by the database: the local payment method store answers
// Json too, so its insert is checked here as well. An answer without a status counts as refused,
// because the empty default is not "success".
void stored(const Json& answer) {
    if (answer.value("status", std::string()) != "success")
        throw std::runtime_error("seeding the sale catalogue failed: " + answer.dump());
}

// The stores and the list are taken by value, so they live in the coroutine until the last insert
// is done, even though the callers pass temporaries.
template <typename Methods, typename Warranties, typename Products, typename Variations, typename Links>
QCoro::Task<void> seedInto(Methods methods, Warranties warranties, Products products, Variations variations,
                           Links links, int count, std::vector<int> withWarranty) {
    for (const auto& [name, label, account] : {std::tuple{"cash", "Cash", 5}, std::tuple{"card", "Card", 6},
                                               std::tuple{"custom_pay_2", "Talabat", 7}}) {
        PaymentMethod method;
        method.businessLocationId = 1;
        method.name = name;
        method.label = label;
        method.accountId = account;
        stored(co_await methods.insertPaymentMethod(method));
    }
    // Stored even when no product uses it. Its id 1 is what warranty_id names below.
    WarrantyModel warranty;
    warranty.id = 1;
    warranty.businessId = 1;
    warranty.name = "Half year";
    warranty.duration = 6;
    warranty.durationType = "months";
    warranty.durationDisplay = "6 Months";
    stored(co_await warranties.insertWarranty(warranty));

    // Product 3, for example, gets variation 103 with sub_sku "SKU3" and sp_inc_tax 13.0. A count
    // of 0 leaves just the payment methods and the warranty.
    for (int n = 1; n <= count; ++n) {
        Json source;
        source["id"] = n;
        source["name"] = "Product " + std::to_string(n);
        source["type"] = "single";
        source["enable_stock"] = 1;
        source["unit"] = Json{{"id", 3}};
        // Other products get no warranty_id key at all. A number above count matches no product
        // and is ignored.
        if (std::find(withWarranty.begin(), withWarranty.end(), n) != withWarranty.end())
            source["warranty_id"] = 1;
        Json product = ProductModel::fromJson(source).toJson();
        // Erasing a key that is not there does nothing, so these lines hold whether or not toJson
        // wrote it.
        product.erase("variation_id");
        product.erase("created_at");
        product.erase("updated_at");
        stored(co_await products.insertProduct(std::move(product)));
        Json variation;
        variation["product_id"] = n;
        variation["template_name"] = "DUMMY";
        variation["variation_id"] = 100 + n;
        variation["variation_name"] = "Regular";
        variation["sub_sku"] = "SKU" + std::to_string(n);
        variation["dpp_inc_tax"] = 5.0;
        variation["sp_inc_tax"] = 10.0 + n;
        stored(co_await variations.insertVariation(std::move(variation)));
        // Location 1 is also the one the payment methods belong to and the one seedSaleCatalogue
        // selects.
        stored(co_await links.insertProductLocation(n, 1));
    }
}

QCoro::Task<void> seedVariable(long long id, std::string name, long long firstVariationId,
                               std::vector<SeededVariation> variations) {
    Json source;
    source["id"] = id;
    source["name"] = name;
    source["type"] = "variable";
    source["sku"] = "VAR" + std::to_string(id);
    source["enable_stock"] = 1;
    Json product = ProductModel::fromJson(source).toJson();
    product.erase("variation_id");
    product.erase("created_at");
    product.erase("updated_at");
    stored(co_await ProductSqlite().insertProduct(std::move(product)));
    // Ids count up in list order: from 201, two variations become 201 and 202, with sub_sku
    // "VAR201" and "VAR202". The caller keeps these ranges apart from each other and from the 101
    // onwards of seedSaleCatalogue.
    long long variationId = firstVariationId;
    for (const auto& seeded : variations) {
        Json variation;
        variation["product_id"] = id;
        variation["template_name"] = seeded.templateName;
        variation["variation_id"] = variationId;
        variation["variation_name"] = seeded.name;
        variation["sub_sku"] = "VAR" + std::to_string(variationId);
        variation["dpp_inc_tax"] = 5.0;
        variation["sp_inc_tax"] = seeded.price;
        stored(co_await VariationSqlite().insertVariation(std::move(variation)));
        ++variationId;
    }
    stored(co_await ProductLocationSqlite().insertProductLocation(id, 1));
}

} // namespace

void seedVariableProduct(long long id, const std::string& name, long long firstVariationId,
                         const std::vector<SeededVariation>& variations) {
    // Unlike seedSaleCatalogue, this leaves the selected location alone, so a test that needs
    // location 1 selected has to see to that itself.
    TaskRunner::waitFor(seedVariable(id, name, firstVariationId, variations));
}

void seedSaleCatalogue(int count, const std::vector<int>& withWarranty) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    TaskRunner::waitFor(seedInto(PaymentMethodSqlite(), WarrantySqlite(), ProductSqlite(), VariationSqlite(),
                                 ProductLocationSqlite(), count, withWarranty));
}

void seedSaleCatalogue(MSSQLConnection& connection, int count, const std::vector<int>& withWarranty) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    TaskRunner::waitFor(seedInto(PaymentMethodMSSQL(connection), WarrantyMSSQL(connection),
                                 ProductMSSQL(connection), VariationMSSQL(connection),
                                 ProductLocationMSSQL(connection), count, withWarranty));
}

void seedWaiter(long long id, const std::string& firstName) {
    WaiterModel waiter;
    waiter.id = id;
    waiter.firstName = firstName;
    // Goes through the controller and not a named store, so the row lands where the application
    // itself would put it. Fields other than id and first name keep the model's defaults.
    TaskRunner::waitFor(WaiterController().addWaiter(waiter));
}

void seedTable(long long id, const std::string& name) {
    TableModel table;
    table.id = id;
    table.name = name;
    TaskRunner::waitFor(TableController().addTable(table));
}
