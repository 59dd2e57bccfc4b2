/*
 * Generates the benchmarks' shop as JSON maps and hands each row, with its table's columns, to a
 * sink, so the generators know nothing of how rows are stored. buildBenchShop drives the local
 * store: it writes the settings, waits for the database, then in a single transaction runs the
 * catalogue generator through writeBenchRows, the caller's extra work and the search index
 * rebuild, in that order. Nothing is random: ids, names and codes follow from the loop counters,
 * so two builds generate the same rows.
 */
#include "bench_support.h"

#include "controller/contact_controller.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/contact_columns.h"
#include "database/sqlite/product_search_index.h"
#include "database/sqlite_connection.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "model/contact_model.h"

#include <cstdio>

namespace {

// catalogue_store_bench.cpp repeats these two numbers to work out the sub-SKU it looks up, number
// 99,993 of 100,000; a smaller shop here would leave that code without a row.
constexpr int kProducts = 20000;
constexpr int kVariationsPerProduct = 5;
constexpr long long kLocation = 1;
constexpr int kCombos = 2000;
constexpr int kCustomers = 20000;

// Zero-fills n to at least width digits: "SKU-", 42 and 6 give "SKU-000042". A longer number keeps
// its digits, and a result past 31 characters is cut.
std::string padded(const char* prefix, int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

} // namespace

void benchCatalogueRows(const BenchRowSink& sink) {
    static const char* const words[] = {
        "Karak",    "Chai",    "Coffee",   "Latte",      "Mocha",  "Juice",   "Water",   "Cola",
        "Lemon",    "Mint",    "Shawarma", "Falafel",    "Hummus", "Burger",  "Pizza",   "Pasta",
        "Salad",    "Soup",    "Rice",     "Biryani",    "Kebab",  "Tikka",   "Naan",    "Paratha",
        "Samosa",   "Cake",    "Cookie",   "Donut",      "Muffin", "Brownie", "Ice",     "Shake",
        "Smoothie", "Tea",     "Espresso", "Cappuccino", "Bread",  "Cheese",  "Egg",     "Omelette",
        "Fries",    "Nuggets", "Wrap",     "Sandwich",   "Toast",  "Waffle",  "Pancake", "Croissant",
        "Date",     "Halwa"};
    for (int p = 1; p <= kProducts; ++p) {
        Json product = Json::object();
        product["id"] = p;
        // Product 50 wraps to index 0 and becomes "Karak 50", so each word names 20,000 / 50 = 400
        // products. The divisor must not exceed the length of words.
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
        sink(CatalogueColumns::products(), product);

        Json link = Json::object();
        link["product_id"] = p;
        link["location_id"] = kLocation;
        sink(CatalogueColumns::productLocations(), link);

        for (int v = 0; v < kVariationsPerProduct; ++v) {
            // Ids run on without gaps from product to product: product 1 has 1 to 5, product 2 has
            // 6 to 10, the last one 99,996 to 100,000.
            const int id = (p - 1) * kVariationsPerProduct + v + 1;
            Json variation = Json::object();
            variation["product_id"] = p;
            variation["template_name"] = "Size";
            variation["variation_id"] = id;
            variation["variation_name"] = std::string("Size ") + std::to_string(v);
            variation["sub_sku"] = padded("SUB-", id, 7);
            variation["dpp_inc_tax"] = "8.00";
            variation["sp_inc_tax"] = "12.50";
            sink(CatalogueColumns::variations(), variation);
        }
    }
}

void benchComboAndCustomerRows(const BenchRowSink& sink) {
    for (int i = 0; i < kCombos; ++i) {
        Json combo = Json::object();
        // Five components to a product: i = 7 gives product 2 and variation 90007. The variation
        // ids, 90000 to 91999, are ones the catalogue also generates.
        combo["product_id"] = i / 5 + 1;
        combo["variation_id"] = 90000 + i;
        combo["quantity"] = 1;
        combo["unit_id"] = 1;
        sink(CatalogueColumns::comboVariations(), combo);
    }
    for (int i = 1; i <= kCustomers; ++i) {
        const Contact contact = Contact::fromJson(Json{{"id", i},
                                                       {"business_id", 1},
                                                       {"type", "customer"},
                                                       {"name", "Customer " + std::to_string(i)},
                                                       {"mobile", "+9745500" + std::to_string(i)},
                                                       {"created_by", 1}});
        sink(ContactColumns::contacts(), ContactController::columnValues(contact, false));
    }
}

void writeBenchRows(SqliteConnection& c, void (*rows)(const BenchRowSink&)) {
    const std::string now = "2024-01-01T00:00:00.000";
    // The sink holds c and now by reference, so a generator may call it only until it returns, as
    // both generators here do.
    rows([&c, &now](const TableColumns& columns, const Json& map) {
        c.insert(columns.table(), columns.row(map, now));
    });
}

void fillBenchCatalogue(SqliteConnection& c) {
    writeBenchRows(c, &benchCatalogueRows);
}

namespace {

// Taking work by value lets the coroutine's frame own it, whatever becomes of the caller's copy.
QCoro::Task<void> fillInTransaction(Database* db, std::function<void(SqliteConnection&)> work) {
    co_await db->transaction(std::move(work), Durability::Normal);
}

} // namespace

void buildBenchShop(const std::function<void(SqliteConnection&)>& more) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    Settings::instance().remove(SettingsKeys::selectedServer);
    Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
    TaskRunner::waitFor(fillInTransaction(db, [more](SqliteConnection& c) {
        fillBenchCatalogue(c);
        // The default argument is an empty function, and calling that would throw.
        if (more)
            more(c);
        // The rows went in behind the product stores' backs: the search
        // table is filled as a start fills it.
        ProductSearchIndex::rebuild(c);
    }));
}
