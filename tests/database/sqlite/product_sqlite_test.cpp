#include "database/create_query.h"
#include "database/database_helper.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_search_index.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "database/sqlite_service.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/product_model.h"
#include "pos_test.h"
#include "store_inputs.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The cases both catalogues answer are in catalogue_store_family_test.cpp;
// here how the local store keeps a product and edits it.

namespace {

using Item = StoreInputs::CatalogueItem;
using StoreInputs::productMap;

} // namespace

class ProductSqliteTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }

    void add(const std::vector<Item>& items) {
        for (const Item& item : items) {
            runTask(m_products.insertProduct(productMap(item)));
            runTask(m_links.insertProductLocation(item.id, item.location));
        }
    }

    Rows listing(std::optional<long long> id = std::nullopt, std::optional<long long> limit = std::nullopt) {
        return runTask(m_products.getProducts(id, limit));
    }

    ProductSqlite m_products;
    ProductLocationSqlite m_links;
    VariationSqlite m_variations;
};

TEST_F(ProductSqliteTest, AStoredProductReadsBackAsTheProductThatWasWritten) {
    FakeClock clock(DateTime::fromLocal(2024, 6, 1, 12, 0, 0, 5));
    Clock::setInstance(&clock);
    const ProductModel original = ProductModel::fromJson(Json::parse(R"({
        "id": 42, "name": "Karak", "business_id": 1, "type": "single", "secondary_unit_id": 3, "enable_stock": 1,
        "alert_quantity": "5", "sku": "K-42", "barcode_type": "EAN13", "expiry_period": 12,
        "expiry_period_type": "months", "enable_sr_no": 0, "weight": "0.25", "product_custom_field1": "2YPYsdmD",
        "image": "k.png", "product_description": "hot", "kitchen_id": 2, "created_by": 7,
        "preparation_time_in_minutes": 4, "warranty_id": 9, "is_inactive": 0, "not_for_selling": 0,
        "image_url": "http://x/k.png", "brand": {"id": 5}, "unit": {"id": 6}, "category": {"id": 8}})"));
    runTask(m_products.insertProduct(original.toJson()));
    runTask(m_links.insertProductLocation(42, 1));

    const Rows rows = listing(42);
    ASSERT_EQ(rows.size(), 1u);
    Json back = ProductModel::fromJsonLocal(rows[0]).toJson();
    Json expected = original.toJson();
    EXPECT_EQ(back["created_at"], "2024-06-01T12:00:00.000005");
    for (Json* j : {&back, &expected}) {
        j->erase("created_at");
        j->erase("updated_at");
    }
    // The REAL column turns the expiry period's text "12" into 12.0.
    expected["expiry_period"] = "12.0";
    EXPECT_EQ(back.dump(), expected.dump());
}

TEST_F(ProductSqliteTest, EditChangesNameSkuAndTheSingleVariationsPrices) {
    FakeClock clock(DateTime::fromLocal(2024, 1, 1, 9, 0));
    Clock::setInstance(&clock);
    add({{1, "Single", "S1"}, {2, "Variable", "V1", 1, {{"type", "variable"}}}});
    for (long long product : {1, 2}) {
        Json variation = {{"variation_id", product * 10}, {"product_id", product}, {"template_name", "DUMMY"},
                          {"variation_name", "DUMMY"},    {"sub_sku", "S"},        {"dpp_inc_tax", "1.00"},
                          {"sp_inc_tax", "2.00"}};
        runTask(m_variations.insertVariation(variation));
    }
    clock.set(DateTime::fromLocal(2024, 1, 2, 9, 0));
    const auto variationOf = [this](long long product) {
        return runTask(m_variations.getVariations(product))[0];
    };

    const struct {
        Json edit;
        const char* status;
        const char* message;
    } outcomes[] = {
        {{{"name", "x"}}, "error", "❌ Product ID is required."},
        {{{"id", nullptr}}, "error", "❌ Product ID is required."},
        {{{"id", 99}, {"name", "x"}}, "error", "❌ Product not found."},
        {{{"id", 1}, {"single_dsp", 3.5}, {"profit_percent", 10}},
         "success",
         "✅ Product and variation updated successfully."},
        {{{"id", 2}, {"name", "Variable 2"}, {"single_dsp", 9.0}},
         "success",
         "✅ Product and variation updated successfully."},
    };
    for (const auto& o : outcomes) {
        const Json result = runTask(m_products.updateProduct(o.edit));
        EXPECT_EQ(result["status"], o.status) << o.edit.dump();
        EXPECT_EQ(result["message"], o.message) << o.edit.dump();
    }
    const Json badId = runTask(m_products.updateProduct(Json{{"id", "1"}, {"name", "x"}}));
    EXPECT_EQ(badId["status"], "error");
    EXPECT_EQ(badId["message"].get<std::string>().rfind("❌ Error: ", 0), 0u) << badId.dump();

    // Product 1: only its variation's selling price and date changed.
    EXPECT_EQ(listing(1)[0]["name"], "Single");
    EXPECT_EQ(listing(1)[0]["updated_at"], "2024-01-01T09:00:00.000");
    EXPECT_EQ(variationOf(1)["sp_inc_tax"], 3.5);
    EXPECT_EQ(variationOf(1)["dpp_inc_tax"], 1.0);
    EXPECT_EQ(variationOf(1)["updated_at"], "2024-01-02T09:00:00.000");
    // Product 2 is not "single": only the product row changed.
    EXPECT_EQ(listing(2)[0]["name"], "Variable 2");
    EXPECT_EQ(listing(2)[0]["updated_at"], "2024-01-02T09:00:00.000");
    EXPECT_EQ(variationOf(2)["sp_inc_tax"], 2.0);
}

// The local search narrows texts of three characters or more through the
// trigram table; the rows must be those of the plain statement, in its
// order, whatever the text holds and whatever was written since the table
// was filled.

namespace {

using Ids = std::vector<long long>;

Ids searchIdsOf(const Rows& rows) {
    Ids ids;
    for (const Row& row : rows)
        ids.push_back(row["id"].get<long long>());
    return ids;
}

QCoro::Task<Rows> runSearchStatement(ProductSqlite::Statement statement) {
    Database* db = co_await DatabaseHelper::instance().database();
    co_return co_await db->rawQuery(std::move(statement.sql), std::move(statement.args));
}

int stopOnStatement(unsigned, void* source, void*, void*) {
    static_cast<std::stop_source*>(source)->request_stop();
    return 0;
}

// While `source` is given, the worker asks it for a stop as each statement
// begins to step; none takes the watch away.
QCoro::Task<void> stopAsStatementsStart(std::stop_source* source) {
    Database* db = co_await DatabaseHelper::instance().database();
    auto watch = [source](SqliteConnection& c) {
        sqlite3_trace_v2(c.handle(), source ? SQLITE_TRACE_STMT : 0, source ? &stopOnStatement : nullptr, source);
    };
    co_await db->run(std::move(watch));
}

QCoro::Task<long long> rowCountOf(std::string table) {
    Database* db = co_await DatabaseHelper::instance().database();
    const Rows rows = co_await db->rawQuery("SELECT COUNT(*) AS n FROM \"" + table + "\"");
    co_return rows.at(0)["n"].get<long long>();
}

QCoro::Task<long long> tablesNamed(std::string name) {
    Database* db = co_await DatabaseHelper::instance().database();
    SqlArgs args{Json(name)};
    const Rows rows = co_await db->rawQuery(
        "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?", std::move(args));
    co_return rows.at(0)["n"].get<long long>();
}

} // namespace

class ProductSqliteSearchTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        // Ids out of order where names are equal: equal names come by id.
        add({{9, "Cola", "C9"},
             {8, "Cola", "C8"},
             {30, "Cola", "C30", 1, {{"category_id", 2}}},
             {1, "Karak Çay", "K-1"},
             {2, "Sade ÇAY", "S_2"},
             {3, "karak milk", "KM3"},
             {4, "Tea 100%", "T%1"},
             {5, "Milk [1]", "M[1]"},
             {6, "شاي كرك", "ك-6"},
             {7, "Zafran", "kar"},
             {10, "ÉCOLE", "E10"},
             {11, "école", "E11"},
             {12, "Say \"hi\" tea", "Q12"},
             {13, "Hidden karak", "H13", 1, {{"is_inactive", 1}}},
             {14, "Karak elsewhere", "E14", 2},
             {15, "O'Brien karak", "OB15"},
             {16, "Bir çay", "B16"}});
        std::vector<Item> many;
        for (long long id = 100; id < 130; ++id)
            many.push_back({id, "Karak " + std::to_string(id), "KK" + std::to_string(id)});
        add(many);
    }

    void add(const std::vector<Item>& items) {
        for (const Item& item : items) {
            runTask(m_products.insertProduct(StoreInputs::productMap(item)));
            runTask(m_links.insertProductLocation(item.id, item.location));
        }
    }
    Rows viaStore(const std::string& text, std::optional<long long> category = std::nullopt) {
        return runTask(m_products.searchProducts(std::nullopt, category, text));
    }
    Rows plain(const std::string& text, std::optional<long long> category = std::nullopt) {
        return runTask(
            runSearchStatement(ProductSqlite::searchStatement(1, std::nullopt, category, text, false)));
    }
    // The store's answer is the plain statement's; the narrowed statement
    // was the one run when `narrowed`.
    void expectSameAsPlain(const std::string& text, std::optional<long long> category, bool narrowed,
                           ProductSqlite& store) {
        SCOPED_TRACE(text);
        LogCapture log;
        const Ids found = searchIdsOf(runTask(store.searchProducts(std::nullopt, category, text)));
        EXPECT_EQ(found, searchIdsOf(plain(text, category)));
        EXPECT_EQ(log.contains(std::string(ProductSearchIndex::table) + "\" MATCH ?"), narrowed) << log.all();
    }
    // Narrowed for texts of three characters or more: the shop is far below
    // the store's cap.
    void expectSameAsPlain(const std::string& text, std::optional<long long> category = std::nullopt) {
        expectSameAsPlain(text, category, ProductSearchIndex::narrows(text), m_products);
    }
    void reopen() {
        DatabaseHelper::instance().closeAllForTests();
        runTask(DatabaseHelper::instance().database());
    }

    ProductSqlite m_products;
    ProductLocationSqlite m_links;
};

TEST_F(ProductSqliteSearchTest, NarrowedSearchGivesThePlainStatementsRowsInItsOrder) {
    const struct {
        std::string text;
        std::optional<Ids> expected; // the first ids, where the case pins them
    } cases[] = {
        {"", Ids{16, 8, 9, 30}},   // no empty SKU: by name, equal names by id
        {"k", std::nullopt},       // one character
        {"ka", std::nullopt},      // two
        {"kar", Ids{7, 100, 101}}, // the equal SKU, then names that begin with it, by bytes
        {"KARAK", std::nullopt},
        {"karak 12", Ids{120, 121, 122, 123, 124, 125, 126, 127, 128, 129}},
        {"çay", Ids{16, 1, 2}}, // Ç folds as ç, on both sides
        {"ÇAY", Ids{16, 1, 2}},
        {"éco", Ids{10, 11}},
        {"%", Ids{4}}, // typed wildcards mean themselves
        {"_", Ids{2}},
        {"0%", Ids{4}},
        {"t%1", Ids{4}},
        {"s_2", Ids{2}},
        {"[1]", Ids{5}},
        {"كرك", Ids{6}},
        {"ك-6", Ids{6}},
        {"\"hi\"", Ids{12}}, // the index's own quote
        {"o'brien", Ids{15}},
        {"cola", Ids{8, 9, 30}},
        {"zzz", Ids{}},
        {"ar", std::nullopt},
    };
    for (const auto& c : cases) {
        expectSameAsPlain(c.text);
        if (c.expected) {
            const Ids found = searchIdsOf(viaStore(c.text));
            EXPECT_EQ(Ids(found.begin(), found.begin() + std::min(found.size(), c.expected->size())),
                      *c.expected)
                << c.text;
        }
    }
    EXPECT_EQ(viaStore("kar").size(), 25u) << "at most 25 rows";
    EXPECT_EQ(searchIdsOf(viaStore("cola", 2)), Ids{30});
    expectSameAsPlain("cola", 2);
    expectSameAsPlain("karak", 0);

    // A text with as many candidates as the cap or more is read through the
    // plain statement, with the same rows: "karak" has 35 of them, "cola" 3.
    ProductSqlite capped(10);
    expectSameAsPlain("karak", std::nullopt, false, capped);
    expectSameAsPlain("kar", std::nullopt, false, capped);
    expectSameAsPlain("karak", 0, false, capped);
    expectSameAsPlain("cola", std::nullopt, true, capped);
    ProductSqlite atCola(3);
    expectSameAsPlain("cola", std::nullopt, false, atCola);
    expectSameAsPlain("cola", 2, false, atCola);
    ProductSqlite aboveCola(4);
    expectSameAsPlain("cola", std::nullopt, true, aboveCola);
}

// Where the text is not narrowed, the equal SKU and the names that begin
// with it, read by their indexes, answer when they fill the 25 rows; else
// the plain statement does. The rows are the plain statement's either way.
TEST_F(ProductSqliteSearchTest, SkuAndNameBeginningsAnswerWhenTheyFillTheRows) {
    const auto searchesRun = [](const LogCapture& log) {
        const std::string all = log.all();
        size_t count = 0;
        for (size_t at = all.find("Executing Search Query"); at != std::string::npos;
             at = all.find("Executing Search Query", at + 1))
            ++count;
        return count;
    };
    ProductSqlite capped(10); // "kar" and "karak" are not narrowed
    const struct {
        const char* text;
        size_t searches; // 1: answered by the beginnings; 2: the plain statement after them
    } cases[] = {
        {"k", 1},       {"K", 1}, {"ka", 1}, {"kA", 1}, {"kar", 1}, // the equal SKU "kar" first
        {"ar", 2},      {"c", 2},                                   // three names begin with it
        {"%", 2},       {"_", 2}, {"é", 2},  {"ك", 2},  {"zz", 2},
        {"karak", 1}, // too many letters to spell its beginnings: the plain statement alone
        {"karak 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const Ids found = searchIdsOf(runTask(capped.searchProducts(std::nullopt, std::nullopt, c.text)));
        EXPECT_EQ(found, searchIdsOf(plain(c.text)));
        EXPECT_EQ(searchesRun(log), c.searches) << log.all();
    }
    EXPECT_EQ(searchIdsOf(runTask(capped.searchProducts(std::nullopt, std::nullopt, "kar"))).front(), 7);
    // A category narrows the beginnings as it does the plain statement.
    const Ids inCategory = searchIdsOf(runTask(capped.searchProducts(std::nullopt, 2, "c")));
    EXPECT_EQ(inCategory, searchIdsOf(plain("c", 2)));
    EXPECT_EQ(inCategory, Ids{30});
}

// A name in capitals beyond ASCII is found by its words typed in any case:
// the typed text and the stored names fold alike, through the plain, the
// narrowed and the beginnings' statements, which give the same rows. Accents
// still count: "cafe" is not "café".
TEST_F(ProductSqliteSearchTest, NamesInAccentedCapitalsAreFoundByTheirWordsInAnyCase) {
    add({{40, "CRÈME BRÛLÉE", "CB40"},
         {41, "CAFÉ", "CF41"},
         {42, "Café Latte", "CL42"},
         {43, "\u212AETTLE CHIPS", "KC43"}, // a Kelvin sign for its K
         {44, "İSKENDER KEBAB", "IK44"},
         {45, "ÖZEL ÇAY", "ÖZ45"},
         {46, "CAFE NOIR", "CN46"}});
    const struct {
        const char* text;
        Ids expected;
    } cases[] = {
        {"crème", Ids{40}},        {"CRÈME", Ids{40}},
        {"Crème brûlée", Ids{40}}, {"brûlée", Ids{40}},
        {"BRÛ", Ids{40}},          {"café", Ids{41, 42}},
        {"CAFÉ", Ids{41, 42}},     {"caf", Ids{41, 42, 46}},
        {"cafe", Ids{46}},         {"é", Ids{10, 11, 40, 41, 42}},
        {"kettle", Ids{43}},       {"İskender", Ids{44}},
        {"özel", Ids{45}},         {"öz45", Ids{45}}, // the equal SKU
        {"ÖZ", Ids{45}},
    };
    ProductSqlite capped(0); // never narrowed: the beginnings, or the plain statement
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ids found = searchIdsOf(viaStore(c.text));
        EXPECT_EQ(found.size(), c.expected.size()) << "found only these";
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected);
        expectSameAsPlain(c.text);
        expectSameAsPlain(c.text, std::nullopt, false, capped);
    }
    EXPECT_EQ(searchIdsOf(viaStore("cAfÉ")), (Ids{41, 42})) << "names that begin with it, by name";
    EXPECT_EQ(searchIdsOf(viaStore("Öz45")).front(), 45);
}

// The equal SKU and each beginning are read through their indexes: no
// reading of the catalogue, whatever the letters.
TEST_F(ProductSqliteSearchTest, TheBeginningsStatementReadsThroughTheIndexes) {
    for (const char* text : {"k", "ka", "é", "ÇA", "i"}) {
        SCOPED_TRACE(text);
        std::optional<ProductSqlite::Statement> prefixed =
            ProductSqlite::prefixStatement(1, std::nullopt, std::nullopt, text);
        ASSERT_TRUE(prefixed);
        std::string plan;
        for (const Row& step :
             runTask(runSearchStatement({"EXPLAIN QUERY PLAN " + prefixed->sql, prefixed->args})))
            plan += step["detail"].get<std::string>() + "; ";
        EXPECT_NE(plan.find("USING INDEX products_sku_lower"), std::string::npos) << plan;
        EXPECT_NE(plan.find("USING INDEX products_name"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN products"), std::string::npos) << plan;
    }
    EXPECT_FALSE(ProductSqlite::prefixStatement(1, std::nullopt, std::nullopt, "kara")) << "four letters";
}

// A search whose stop was asked for (a newer text waits for the worker)
// answers "stopped", not an empty list, whether the stop came before it
// started or as its statements stepped; one never stopped answers its rows,
// or an empty list where nothing matches, and the stop stays with the
// search it was asked for.
TEST_F(ProductSqliteSearchTest, AStoppedSearchAnswersStoppedNotEmptyAndNothingElseStops) {
    const auto search = [this](const std::string& text, std::stop_token stop) {
        return runTask(m_products.searchProducts(std::nullopt, std::nullopt, text, std::move(stop)));
    };
    const std::vector<std::string> texts{"c", "zz", "karak"}; // beginnings, then plain; narrowed
    std::stop_source before;
    before.request_stop();
    for (const std::string& text : texts)
        EXPECT_EQ(search(text, before.get_token()), std::nullopt) << text;
    for (const std::string& text : texts) {
        std::stop_source during;
        runTask(stopAsStatementsStart(&during));
        EXPECT_EQ(search(text, during.get_token()), std::nullopt) << text;
        runTask(stopAsStatementsStart(nullptr));
    }

    std::stop_source latest;
    for (const std::string& text : texts) {
        const std::optional<Rows> rows = search(text, latest.get_token());
        ASSERT_TRUE(rows) << text;
        EXPECT_EQ(searchIdsOf(*rows), searchIdsOf(plain(text))) << text;
    }
    EXPECT_EQ(search("zz", latest.get_token()), std::optional<Rows>(Rows{}));
    // The stops asked for earlier stop no write and no later search.
    add({{200, "Zz top", "ZZ200"}});
    EXPECT_EQ(searchIdsOf(viaStore("zz")), Ids{200});
    EXPECT_EQ(searchIdsOf(*search("zz", latest.get_token())), Ids{200});
}

TEST_F(ProductSqliteSearchTest, ProductsRenamedAddedAndEmptiedAfterTheIndexWasFilledAreFoundAsStored) {
    // Renamed, and a SKU changed.
    EXPECT_EQ(runTask(m_products.updateProduct({{"id", 8}, {"name", "Lemonade"}}))["status"], "success");
    EXPECT_EQ(runTask(m_products.updateProduct({{"id", 3}, {"sku", "NEWSKU"}}))["status"], "success");
    EXPECT_EQ(searchIdsOf(viaStore("lemonade")), Ids{8});
    EXPECT_EQ(searchIdsOf(viaStore("cola")), (Ids{9, 30}));
    EXPECT_EQ(searchIdsOf(viaStore("newsku")), Ids{3});
    EXPECT_EQ(searchIdsOf(viaStore("km3")), Ids{});
    for (const char* text : {"lemonade", "cola", "newsku", "km3", "karak"})
        expectSameAsPlain(text);

    // Added by a single insert and by a downloaded page.
    add({{40, "Mango Lassi", "ML40"}});
    CataloguePage page;
    page.products = {StoreInputs::productMap({41, "Mango Juice", "MJ41"})};
    page.productLocations = {Json{{"product_id", 41}, {"location_id", 1}}};
    EXPECT_EQ(runTask(m_products.insertCataloguePage(page)).productsStored, 1);
    EXPECT_EQ(searchIdsOf(viaStore("mango")), (Ids{41, 40}));
    expectSameAsPlain("mango");
    EXPECT_EQ(runTask(rowCountOf(ProductSearchIndex::table)), runTask(rowCountOf("products")));

    // "Delete All" of the products empties it with them.
    SqliteService deletes;
    EXPECT_TRUE(runTask(deletes.emptyTable("products")).emptied());
    EXPECT_EQ(runTask(rowCountOf(ProductSearchIndex::table)), 0);
    EXPECT_TRUE(viaStore("karak").empty());
    add({{60, "Karak again", "KA60"}});
    EXPECT_EQ(searchIdsOf(viaStore("karak")), Ids{60});
    expectSameAsPlain("karak");
}

// A file from before the index gets it at its next start, filled from the
// products; one whose index no longer matches the products' count is filled
// again. The schema's own tables, the version and the delete service's names
// stay as they were.
TEST_F(ProductSqliteSearchTest, AFileWithoutItOrOutOfStepGetsItFilledAtTheNextStart) {
    const std::string file = supportDir() + "/quorbel_pos.db";
    DatabaseHelper::instance().closeAllForTests();
    {
        SqliteConnection c(file);
        c.execute(std::string("DROP TABLE ") + ProductSearchIndex::table);
        // An earlier version's table, which held the texts as written.
        c.execute(std::string("CREATE VIRTUAL TABLE ") + ProductSearchIndex::formerTable +
                  " USING fts5(name, sku, tokenize='trigram')");
        c.execute(std::string("INSERT INTO ") + ProductSearchIndex::formerTable +
                  " (rowid, name, sku) SELECT id, name, sku FROM products");
    }
    reopen();
    expectSameAsPlain("karak");
    expectSameAsPlain("ÇAY");
    EXPECT_EQ(searchIdsOf(viaStore("karak milk")), Ids{3});
    EXPECT_EQ(runTask(rowCountOf(ProductSearchIndex::table)), runTask(rowCountOf("products")));
    EXPECT_EQ(runTask(tablesNamed(ProductSearchIndex::formerTable)), 0) << "the former table is gone";

    DatabaseHelper::instance().closeAllForTests();
    {
        // Written by something that does not know the index.
        SqliteConnection c(file);
        c.execute("INSERT INTO products (id, name, sku, is_inactive, not_for_selling) "
                  "VALUES (50, 'Karak written outside', 'W50', 0, 0)");
        c.execute("INSERT INTO product_locations (id, product_id, location_id) VALUES (501, 50, 1)");
        EXPECT_EQ(c.userVersion(), 1);
    }
    reopen();
    EXPECT_EQ(searchIdsOf(viaStore("outside")), Ids{50});
    expectSameAsPlain("karak");

    EXPECT_FALSE(CreateQuery::isTable(ProductSearchIndex::table));
    SqliteService deletes;
    EXPECT_FALSE(runTask(deletes.emptyTable(ProductSearchIndex::table)).emptied());
    EXPECT_EQ(runTask(rowCountOf(ProductSearchIndex::table)), runTask(rowCountOf("products")));
}

// The narrowed statement starts from the index's few candidates and reads
// each product and its link by key: no scan of the catalogue.
TEST_F(ProductSqliteSearchTest, TheNarrowedStatementReadsOnlyTheCandidates) {
    ProductSqlite::Statement narrowed = ProductSqlite::searchStatement(1, std::nullopt, 2, "karak", true);
    narrowed.sql = "EXPLAIN QUERY PLAN " + narrowed.sql;
    std::string plan;
    for (const Row& step : runTask(runSearchStatement(std::move(narrowed))))
        plan += step["detail"].get<std::string>() + "; ";
    EXPECT_NE(plan.find(std::string("SCAN ") + ProductSearchIndex::table + " VIRTUAL TABLE"),
              std::string::npos)
        << plan;
    EXPECT_NE(plan.find("SEARCH products USING INTEGER PRIMARY KEY"), std::string::npos) << plan;
    EXPECT_NE(plan.find("SEARCH product_locations USING INDEX"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN products"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN product_locations"), std::string::npos) << plan;
}
