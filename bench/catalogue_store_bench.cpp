#include "bench_support.h"

#include "database/schema/catalogue_columns.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kProducts = 20000;
constexpr int kVariationsPerProduct = 5;
constexpr long long kLocation = 1;

std::string padded(const char* prefix, int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

// A sub-SKU late in the table, so the lookup reads past most of it.
std::string lookedUpSubSku() {
    return padded("SUB-", kProducts * kVariationsPerProduct - 7, 7);
}

// 20,000 products named after 50 shop words, each with 5 variations and a
// link to the one location, written in one transaction through the stores'
// own column descriptions.
void buildCatalogue() {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, kLocation);
    Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
    auto fill = [](SqliteConnection& c) { fillBenchCatalogue(c); };
    TaskRunner::waitFor([](Database* db, decltype(fill) work) -> QCoro::Task<void> {
        co_await db->transaction(work, Durability::Normal);
    }(db, fill));
}

} // namespace

void fillBenchCatalogue(SqliteConnection& c) {
    static const char* const words[] = {
        "Karak",    "Chai",    "Coffee",   "Latte",      "Mocha",  "Juice",   "Water",   "Cola",
        "Lemon",    "Mint",    "Shawarma", "Falafel",    "Hummus", "Burger",  "Pizza",   "Pasta",
        "Salad",    "Soup",    "Rice",     "Biryani",    "Kebab",  "Tikka",   "Naan",    "Paratha",
        "Samosa",   "Cake",    "Cookie",   "Donut",      "Muffin", "Brownie", "Ice",     "Shake",
        "Smoothie", "Tea",     "Espresso", "Cappuccino", "Bread",  "Cheese",  "Egg",     "Omelette",
        "Fries",    "Nuggets", "Wrap",     "Sandwich",   "Toast",  "Waffle",  "Pancake", "Croissant",
        "Date",     "Halwa"};
    const std::string now = "2024-01-01T00:00:00.000";
    for (int p = 1; p <= kProducts; ++p) {
        Json product = Json::object();
        product["id"] = p;
        product["name"] = std::string(words[p % 50]) + " " + std::to_string(p);
        product["business_id"] = 1;
        product["type"] = "variable";
        product["enable_stock"] = 1;
        product["alert_quantity"] = 0.0;
        product["sku"] = padded("SKU-", p, 6);
        product["barcode_type"] = "C128";
        product["expiry_period"] = "null";
        product["weight"] = "NULL";
        product["product_custom_field1"] = "2YPYsdmD";
        product["product_description"] = "";
        product["created_by"] = 1;
        product["is_inactive"] = 0;
        product["not_for_selling"] = 0;
        product["image_url"] = "https://example.invalid/img/" + std::to_string(p) + ".png";
        product["brand_id"] = p % 20;
        product["unit_id"] = 1;
        product["category_id"] = p % 12;
        c.insert("products", CatalogueColumns::products().row(product, now));

        Json link = Json::object();
        link["product_id"] = p;
        link["location_id"] = kLocation;
        c.insert("product_locations", CatalogueColumns::productLocations().row(link, now));

        for (int v = 0; v < kVariationsPerProduct; ++v) {
            const int id = (p - 1) * kVariationsPerProduct + v + 1;
            Json variation = Json::object();
            variation["product_id"] = p;
            variation["template_name"] = "Size";
            variation["variation_id"] = id;
            variation["variation_name"] = std::string("Size ") + std::to_string(v);
            variation["sub_sku"] = padded("SUB-", id, 7);
            variation["dpp_inc_tax"] = "8.00";
            variation["sp_inc_tax"] = "12.50";
            c.insert("product_variations", CatalogueColumns::variations().row(variation, now));
        }
    }
}

namespace {

template <typename Call> void measure(benchmark::State& state, Call call, size_t expectedRows) {
    const BenchHome home;
    buildCatalogue();
    Samples samples;
    TaskRunner::waitFor([&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            samples.start();
            const Rows rows = co_await call();
            samples.stop();
            if (rows.size() != expectedRows) {
                state.SkipWithError("unexpected number of rows");
                break;
            }
        }
    }());
    samples.report(state);
}

} // namespace

// The sales screen's product grid: the first 25 products of the location by name.
static void BM_CatalogueListing25(benchmark::State& state) {
    ProductSqlite store;
    measure(
        state, [&store] { return store.getProducts(std::nullopt, 25); }, 25);
}
BENCHMARK(BM_CatalogueListing25)->Iterations(200)->Unit(benchmark::kMillisecond);

// A name typed into the search box: 400 products contain "karak".
static void BM_CatalogueNameSearch(benchmark::State& state) {
    ProductSqlite store;
    measure(
        state, [&store] { return store.searchProducts(std::nullopt, std::nullopt, "karak"); }, 25);
}
BENCHMARK(BM_CatalogueNameSearch)->Iterations(200)->Unit(benchmark::kMillisecond);

// A scanned code looked up as a variation's sub-SKU.
static void BM_CatalogueSubSkuLookup(benchmark::State& state) {
    VariationSqlite store;
    const std::string subSku = lookedUpSubSku();
    measure(
        state, [&store, &subSku] { return store.getVariations(std::nullopt, std::nullopt, subSku); }, 1);
}
BENCHMARK(BM_CatalogueSubSkuLookup)->Iterations(200)->Unit(benchmark::kMillisecond);
