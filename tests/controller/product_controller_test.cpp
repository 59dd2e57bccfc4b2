/*
 * Checks the product catalogue from the back office's reply to the stored rows, and back through
 * the queries that read them. The fixture's tests run once for each kind of store, and
 * onSqlServer() picks the expected result where the two differ. Many script a product list with
 * serve(), download it, then read it through the controller or straight from the tables. The last
 * suite feeds hand-made lists to storeCatalogue on the local store and compares the log line by
 * line. There products are written first, then locations, variations and combo parts, which
 * decides what a refusal leaves behind.
 */
#include "api/product_service.h"
#include "controller/product_controller.h"
#include "database/store_status.h"
#include "store_choice_fixture.h"

#include <QByteArray>

#include <algorithm>

// One controller lives through a whole test while the settings change under it, so a test can
// switch stores without building a new one.
class ProductControllerTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        // The listing keeps to the selected location, so a test product needs location 1 among its
        // links to be listed.
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    DownloadResult downloadProducts(std::optional<long long> productId = std::nullopt) {
        return download([this, productId] { return m_controller.getOnlineProducts(productId); });
    }
    // One product of the server's list with its links and one variation.
    static Json product(long long id, std::vector<long long> locations, Json extra = Json::object()) {
        // An explicit array, so that a product without locations sends [] and not null.
        Json links = Json::array();
        for (long long l : locations)
            links.push_back({{"id", l}});
        // The ids and texts follow from one number: product 3 is P3 with SKU S3 and variation 300.
        // No sub-SKU is sent, and VariationLookupsFollowTheirOrder depends on that.
        Json p = {{"id", id},
                  {"name", "P" + std::to_string(id)},
                  {"sku", "S" + std::to_string(id)},
                  {"product_locations", links},
                  {"product_variations",
                   Json::array({{{"name", "DUMMY"},
                                 {"variations", Json::array({{{"id", id * 100},
                                                              {"product_id", id},
                                                              {"dpp_inc_tax", "1.00"},
                                                              {"sell_price_inc_tax", "2.00"},
                                                              {"created_at", "2024-01-02 09:00:00"},
                                                              {"updated_at", "2024-01-02 09:00:00"}}})}}})}};
        // update() replaces whole top-level keys. An extra can rename the product or add
        // is_inactive, but an extra product_variations would take the place of the variation above
        // and not join it.
        p.update(extra);
        return p;
    }
    // A test that does not call this downloads the fake's own catalogue of five products.
    void serve(Json products) {
        m_fake.script("GET", "/public/connector/api/product",
                      FakeReply::json(200, {{"data", std::move(products)}}));
    }
    ProductController m_controller;
};
INSTANTIATE_STORE_KINDS(ProductControllerTest);

TEST_P(ProductControllerTest, DownloadStoresTheCatalogueForTheSalesScreen) {
    LogCapture log;
    const DownloadResult result = downloadProducts();
    EXPECT_TRUE(result.ok()) << *result.error;
    EXPECT_EQ(result.fetched, 5);
    EXPECT_EQ(result.stored, 5);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_TRUE(log.contains("📡 Fetching products from API..."));
    EXPECT_TRUE(log.contains("✅ Successfully stored 5 products."));
    EXPECT_TRUE(freeOfSecrets(log));

    std::vector<std::string> names;
    for (const ProductModel& p : runTask(m_controller.getProducts()))
        names.push_back(p.name);
    // The listing is sorted by name: Karak Tea has id 1 and still comes fourth.
    EXPECT_EQ(names, (std::vector<std::string>{"Breakfast Combo", "Chicken Shawarma", "Fresh Juice",
                                               "Karak Tea", "Mineral Water 500ml"}));
    EXPECT_EQ(runTask(m_controller.getProducts(2)).size(), 2u);
    EXPECT_EQ(runTask(m_controller.getProductLocations()).size(), 5u);

    const ProductModel karak = runTask(m_controller.getProducts(std::nullopt, 1)).at(0);
    EXPECT_EQ(karak.productCustomField1, "2LTYp9mKINmD2LHZgw==") << "the Arabic name stays base64 on reading";
    EXPECT_EQ(karak.brandId, 1);
    EXPECT_EQ(karak.categoryId, 4);
    // The text "NULL" locally; SQL Server writes a null.
    EXPECT_EQ(storedRows("SELECT weight FROM products WHERE id = 1").at(0)["weight"],
              onSqlServer() ? Json() : Json("NULL"));
    EXPECT_EQ(
        storedRows("SELECT product_custom_field1 FROM products WHERE id = 1").at(0)["product_custom_field1"],
        "2LTYp9mKINmD2LHZgw==")
        << "stored as base64 in either store";

    const std::vector<VariationModel> juice = runTask(m_controller.getVariations(3));
    ASSERT_EQ(juice.size(), 2u);
    EXPECT_EQ(juice[1].variationName, "Large");
    EXPECT_EQ(juice[1].templateName, "Size");
    // SQL Server holds this name as base64, and getVariations has already turned it back, as the
    // "Large" above shows. A query on the table itself sees the encoded text.
    if (onSqlServer())
        EXPECT_EQ(storedRows("SELECT variation_name FROM product_variations WHERE variation_id = 32")
                      .at(0)["variation_name"],
                  QByteArray("Large").toBase64().toStdString());

    std::vector<std::string> found;
    for (const ProductModel& p : runTask(m_controller.searchProducts(std::nullopt, std::nullopt, "juice")))
        found.push_back(p.name);
    EXPECT_EQ(found, (std::vector<std::string>{"Fresh Juice"}));
    EXPECT_TRUE(runTask(m_controller.searchProducts(2, std::nullopt, "juice")).empty()) << "brand 2 only";

    const std::vector<ComboVariationModel> combos = runTask(m_controller.getComboVariations());
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[1].productId, 4);
    EXPECT_EQ(combos[1].variationId, 21) << "a variation id sent as text";

    // 32 is a variation id. The lookup returns that variation together with the product it belongs
    // to, number 3.
    const auto pair = runTask(m_controller.getProductAndVariationByVariationId(32));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->product.name, "Fresh Juice");
    EXPECT_EQ(pair->variation.spIncTax, "15.0");
}

TEST_P(ProductControllerTest, VariationLookupsFollowTheirOrder) {
    serve(Json::array({product(1, {1}), product(2, {1}, {{"is_inactive", 1}})}));
    ASSERT_TRUE(downloadProducts().ok());
    // With no argument the answer is an empty list, not the whole table.
    EXPECT_TRUE(runTask(m_controller.getVariations()).empty());
    const std::vector<VariationModel> byId = runTask(m_controller.getVariations(1, std::nullopt, 200));
    ASSERT_EQ(byId.size(), 1u);
    EXPECT_EQ(byId[0].productId, 2) << "the variation id wins over the product id";
    EXPECT_EQ(runTask(m_controller.getVariations(std::nullopt, std::string("S1"))).size(), 0u)
        << "the server gave no sub-SKU";
    EXPECT_FALSE(runTask(m_controller.getProductAndVariationByVariationId(999)));
    // getVariations returned variation 200 above although product 2 is inactive; the lookup of the
    // pair is the one that looks at the product.
    EXPECT_FALSE(runTask(m_controller.getProductAndVariationByVariationId(200))) << "its product is inactive";
    EXPECT_TRUE(runTask(m_controller.getProductAndVariationByVariationId(100)));
}

// Ids past one statement's share (a few hundred) are read in further
// statements; the listing's rules hold in each.
TEST_P(ProductControllerTest, ManyIdsAreReadTogetherUnderTheListingsRules) {
    // Product 1190's second variation has the lower id, so it is its first.
    Json twoVariations = product(1190, {1});
    // A reference into twoVariations, so the push below changes the product itself. The copy keeps
    // product_id 1190 and only gets another id, one below the 119000 that product() made.
    Json& stored = twoVariations["product_variations"][0]["variations"];
    Json second = stored[0];
    second["id"] = 118999;
    stored.push_back(std::move(second));
    serve(Json::array(
        {product(1, {1}), product(2, {1}, {{"is_inactive", 1}}), product(3, {2}), std::move(twoVariations)}));
    ASSERT_TRUE(downloadProducts().ok());
    std::vector<long long> ids;
    // Counting down puts 1190 near the front and 1 at the very end. With a few hundred ids to a
    // statement, the two products that should be found fall into different statements.
    for (long long id = 1200; id >= 1; --id)
        ids.push_back(id);
    std::vector<long long> listed;
    for (const ProductModel& p : runTask(m_controller.getProductsOf(ids)))
        listed.push_back(p.id);
    // Sorted here because the order across several statements is not what this test checks.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<long long>{1, 1190})) << "inactive and other locations' products stay out";
    std::vector<long long> variations;
    for (const VariationModel& v : runTask(m_controller.getVariationsOf(ids)))
        variations.push_back(v.variationId);
    std::sort(variations.begin(), variations.end());
    // Variations are not filtered by their product: 200 belongs to an inactive one and 300 to one
    // at location 2, and both are returned.
    EXPECT_EQ(variations, (std::vector<long long>{100, 200, 300, 118999, 119000}));
    std::vector<long long> first;
    // Product 7 is not stored and adds no row to the result. The rows also do not follow the order
    // asked for: 1190 is named first, but its variation comes last.
    for (const VariationModel& v : runTask(m_controller.getFirstVariations({1190, 7, 1})))
        first.push_back(v.variationId);
    EXPECT_EQ(first, (std::vector<long long>{100, 118999}));
    // No ids means no rows, not every row.
    EXPECT_TRUE(runTask(m_controller.getFirstVariations({})).empty());
    EXPECT_TRUE(runTask(m_controller.getProductsOf({})).empty());
    EXPECT_TRUE(runTask(m_controller.getVariationsOf({})).empty());
}

// The stock screen's cards: the listing's products (this location, active,
// for sale, by name) with their id, name and SKU, the first few when asked.
TEST_P(ProductControllerTest, ProductCardsFollowTheListing) {
    // Aaa and Abc would sort ahead of Apple. A query that ignored is_inactive or not_for_selling
    // would therefore show them in the first places, and a limit applied before the filter would
    // push Apple and Mango out of the two cards asked for.
    serve(Json::array({product(1, {1}, {{"name", "Zaatar"}}), product(2, {1}, {{"name", "Apple"}}),
                       product(3, {2}, {{"name", "Banana"}}),
                       product(4, {1}, {{"name", "Aaa"}, {"is_inactive", 1}}),
                       product(5, {1}, {{"name", "Mango"}}),
                       product(6, {1}, {{"name", "Abc"}, {"not_for_selling", 1}})}));
    ASSERT_TRUE(downloadProducts().ok());
    // Brings full products and cards down to the three fields they share, so that one list can be
    // compared with the other.
    const auto described = [](const std::vector<ProductModel>& products) {
        std::vector<std::string> out;
        for (const ProductModel& p : products)
            out.push_back(std::to_string(p.id) + " " + p.name + " " + p.sku);
        return out;
    };
    const std::vector<std::string> listing = described(runTask(m_controller.getProducts()));
    EXPECT_EQ(listing, (std::vector<std::string>{"2 Apple S2", "5 Mango S5", "1 Zaatar S1"}));
    EXPECT_EQ(described(runTask(m_controller.getProductCards())), listing);
    EXPECT_EQ(described(runTask(m_controller.getProductCards(2))),
              (std::vector<std::string>{"2 Apple S2", "5 Mango S5"}));
}

// Locally a link whose joined id another pair holds is skipped and logged,
// and any other refusal (a stored product) stops the download. The SQL Server
// stores answer error maps for both, and every row is tried.
TEST_P(ProductControllerTest, RefusedRowsFollowTheChosenStoresRule) {
    // Product 1 at location 23 and product 12 at location 3 both join to 123.
    serve(Json::array({product(1, {23}), product(12, {3, 1})}));
    LogCapture log;
    const DownloadResult first = downloadProducts();
    EXPECT_TRUE(first.ok()) << *first.error;
    EXPECT_EQ(first.stored, 2);
    // Both stores keep the link out, but the error map of SQL Server is not counted as a skip.
    EXPECT_EQ(first.skipped, onSqlServer() ? 0 : 1);
    EXPECT_EQ(
        log.contains(
            "⚠️ Skipped product location of product 12 and 3: its id 123 is held by product 1 and 23"),
        !onSqlServer());
    // These are 121 and 123: product 12 lost its link to location 3 and kept the one to location
    // 1.
    EXPECT_EQ(storedRows("SELECT id FROM product_locations ORDER BY id").size(), 2u);
    EXPECT_EQ(storedRows("SELECT product_id, location_id FROM product_locations WHERE id = 123").at(0),
              (Json{{"product_id", 1}, {"location_id", 23}}));
    EXPECT_EQ(storedRows("SELECT id FROM product_variations").size(), 2u)
        << "the download went on after the refusal";

    // Product 30 is new, product 1 is stored already.
    serve(Json::array({product(30, {1}), product(1, {23})}));
    const DownloadResult second = downloadProducts();
    EXPECT_EQ(second.fetched, 2);
    // Product 30 is written before product 1 is refused, so one of the two counts in either store.
    EXPECT_EQ(second.stored, 1);
    EXPECT_EQ(storedRows("SELECT id FROM products WHERE id = 30").size(), 1u)
        << "what was written before stays";
    if (onSqlServer()) {
        EXPECT_TRUE(second.ok()) << *second.error;
        EXPECT_TRUE(log.contains("✅ Successfully stored 2 products."));
        EXPECT_EQ(storedRows("SELECT id FROM product_locations WHERE product_id = 30").size(), 1u)
            << "later rows are tried";
    } else {
        // The products are all tried before the first link, so the refusal of product 1 also costs
        // product 30 its link, although product 30 itself was stored.
        ASSERT_FALSE(second.ok());
        EXPECT_TRUE(log.contains("❌ Error fetching online products: " + *second.error));
        EXPECT_TRUE(storedRows("SELECT id FROM product_locations WHERE product_id = 30").empty())
            << "later rows are not tried";
    }
}

TEST_P(ProductControllerTest, FailedFetchStoresNothingAndSaysWhy) {
    m_fake.script("GET", "/public/connector/api/product", FakeReply::json(500, {{"message", "down"}}));
    LogCapture log;
    const DownloadResult result = downloadProducts();
    // The message grows from the inside out: the failure with status 500 is wrapped once more by
    // the fetch, so the innermost cause stands last.
    EXPECT_EQ(result.error, "Exception: Error fetching products: Exception: Failed to fetch products: 500");
    EXPECT_EQ(result.fetched, 0);
    EXPECT_TRUE(log.contains("❌ Error fetching online products: Exception: Error fetching products: "));
    // The fetch alone tells its caller the same failure beside its empty lists.
    const CatalogueFetch fetch = download([this] { return m_controller.fetchOnlineProducts(); });
    // The failure is returned and not thrown. A caller that looked at the lists alone could not
    // tell it from an empty catalogue, so it has to check error first.
    EXPECT_TRUE(fetch.lists.product.empty());
    EXPECT_EQ(fetch.error, result.error);
    EXPECT_TRUE(storedRows("SELECT id FROM products").empty());
}

TEST_P(ProductControllerTest, OneLinkWriteSkipsOnlyAnIdThatAnotherPairHolds) {
    LogCapture log;
    // writeLink can end in three ways: a success map, nullopt for a link skipped because of its
    // id, or a refusal, which is an error map or an exception depending on the store.
    const std::optional<Json> first = runTask(m_controller.writeLink(ProductLocationModel{1, 23}));
    ASSERT_TRUE(first);
    EXPECT_TRUE(StoreStatus::isSuccess(*first)) << first->dump();
    // Product 12 at location 3 joins to the same id 123: on both stores.
    EXPECT_EQ(runTask(m_controller.writeLink(ProductLocationModel{12, 3})), std::nullopt);
    EXPECT_TRUE(log.contains(
        "⚠️ Skipped product location of product 12 and 3: its id 123 is held by product 1 "
        "and 23"))
        << log.all();
    // The same pair again is a real refusal: SQL Server's error map, the
    // local store's throw.
    if (onSqlServer()) {
        const std::optional<Json> again = runTask(m_controller.writeLink(ProductLocationModel{1, 23}));
        ASSERT_TRUE(again);
        EXPECT_FALSE(StoreStatus::isSuccess(*again)) << again->dump();
    } else {
        // failureOf gives "(nothing thrown)" when the task ends normally, so a different text
        // shows that it threw.
        EXPECT_NE(failureOf([this] {
                      return m_controller.writeLink(ProductLocationModel{1, 23});
                  }),
                  "(nothing thrown)");
    }
    // Neither the skipped pair nor the repeated one added a row.
    EXPECT_EQ(storedRows("SELECT product_id FROM product_locations").size(), 1u);
}

// What a load asks after writing: which fetched records the store holds, by
// their ids, a link by the id its two ids join to.
TEST_P(ProductControllerTest, HoldsTellsWhichRecordsTheStoreKeepsByTheirIds) {
    // Neither link needs its product in the store first: product 1 is downloaded only afterwards,
    // and product 7 is not stored at all.
    ASSERT_TRUE(runTask(m_controller.writeLink(ProductLocationModel{1, 23})));
    ASSERT_TRUE(runTask(m_controller.writeLink(ComboVariationModel{.variationId = 4, .productId = 7})));
    serve(Json::array({product(1, {})}));
    const DownloadResult stored = downloadProducts();
    ASSERT_TRUE(stored.ok()) << *stored.error;
    struct Case {
        const char* name;
        // A table and up to two ids. Products and variations use the first and leave the second at
        // 0. The two ids of a link are joined as text, so 1 and 23 ask for 123. A combo part names
        // its product first, so 7 and 4 ask for 74.
        CatalogueKey key;
        bool held;
    };
    // 12 and 3 count as held although that pair was not written, because 123 is in the table. A
    // true therefore says that the id is taken, not by whom.
    const Case cases[] = {
        {"a stored product", {CatalogueTable::Products, 1, 0}, true},
        {"a product not stored", {CatalogueTable::Products, 2, 0}, false},
        {"a stored variation, by its own id", {CatalogueTable::Variations, 100, 0}, true},
        {"a product id is no variation id", {CatalogueTable::Variations, 1, 0}, false},
        {"a stored link", {CatalogueTable::ProductLocations, 1, 23}, true},
        {"a link whose id another pair holds", {CatalogueTable::ProductLocations, 12, 3}, true},
        {"a link not stored", {CatalogueTable::ProductLocations, 1, 24}, false},
        {"a link whose ids form no id", {CatalogueTable::ProductLocations, -1, 3}, false},
        {"a stored combo component", {CatalogueTable::ComboVariations, 7, 4}, true},
        {"a location link is no combo component", {CatalogueTable::ComboVariations, 1, 23}, false},
    };
    std::vector<CatalogueKey> keys;
    for (const Case& c : cases)
        keys.push_back(c.key);
    // The same record twice is answered twice.
    keys.push_back(cases[0].key);
    // The answers come in the order of the keys, one for each, so a caller can match them by
    // position.
    const std::vector<bool> held = runTask(m_controller.holds(keys));
    ASSERT_EQ(held.size(), keys.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(held[i], cases[i].held) << cases[i].name;
    EXPECT_TRUE(held.back());
    // This has to come last, because nothing more can be read from the store after the disconnect.
    if (onSqlServer()) {
        mssql().disconnect();
        EXPECT_NE(failureOf([&] { return m_controller.holds(keys); }), "(nothing thrown)")
            << "an unread store is not an empty one";
    }
}

TEST_P(ProductControllerTest, FetchedListsStoreThroughTheSameSteps) {
    const CatalogueFetch fetch = download([this] { return m_controller.fetchOnlineProducts(); });
    EXPECT_EQ(fetch.error, std::nullopt);
    const CatalogueLists& lists = fetch.lists;
    EXPECT_EQ(lists.product.size(), 5u);
    EXPECT_TRUE(storedRows("SELECT id FROM products").empty()) << "fetching stores nothing";
    // Fetching and storing are separate steps here, so a caller can look through the lists before
    // anything is written. getOnlineProducts does both in one call.
    const DownloadResult stored = runTask(m_controller.storeCatalogue(lists));
    EXPECT_TRUE(stored.ok());
    EXPECT_EQ(stored.stored, 5);
    EXPECT_EQ(runTask(m_controller.getComboVariations()).size(), 2u);
    // The second run meets products the store already has. Locally the first of them ends it; SQL
    // Server refuses the products one by one and the run still counts as ok, so stored has to be
    // read beside ok().
    const DownloadResult again = runTask(m_controller.storeCatalogue(lists));
    EXPECT_EQ(again.stored, 0);
    EXPECT_EQ(again.ok(), onSqlServer()) << "a stored product stops it locally only";
}

// The server-first edit, then the chosen store; the kitchen id from the
// load-data screen.
TEST_P(ProductControllerTest, EditsAndKitchenIdsReachTheChosenStore) {
    ASSERT_TRUE(downloadProducts(1).ok());
    // The quotes in the name show that it reaches the store as a value. Pasted into the text of a
    // statement, they would end the string early.
    const Json form = {{"name", "Karak 'Special'"}, {"single_dpp", "1.25"}, {"single_dsp", "3.50"}};
    const Json status = download([this, form] { return m_controller.editProduct(1, form); });
    EXPECT_EQ(status["status"], "success") << status.dump();
    EXPECT_EQ(runTask(m_controller.getProducts(std::nullopt, 1)).at(0).name, "Karak 'Special'");
    // The form sent "3.50" and the store gives back "3.5": the price is compared in its stored
    // form, not as it was typed.
    EXPECT_EQ(runTask(m_controller.getVariations(1)).at(0).spIncTax, "3.5");

    EXPECT_TRUE(runTask(m_controller.updateKitchenId(1, 7)));
    EXPECT_EQ(runTask(m_controller.getProducts(std::nullopt, 1)).at(0).kitchenId, 7);
}

TEST(ProductRowMap, FollowsTheStoredForm) {
    ProductModel bare;
    bare.id = 9;
    bare.name = "Bare";
    // Only id and name are set, so the other values below show how the map writes a field that was
    // left alone.
    const Json map = ProductController::productRowMap(bare);
    std::vector<std::string> keys;
    // The keys are taken in the order the map yields them, so Json has to keep the order of
    // insertion. Sorted by name, category_id would come before id.
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    EXPECT_EQ(keys.size(), 30u);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "category_id");
    // A field without a value has several forms: the text "NULL" for weight, "null" for
    // expiry_period, a JSON null for image and kitchen_id, and 0 or an empty text for the others
    // listed. They are not interchangeable, since the comparison tells a text from a null.
    const std::pair<const char*, Json> bareValues[] = {
        {"weight", "NULL"},
        {"product_custom_field1", ""},
        {"product_custom_field5", ""},
        {"product_description", ""},
        {"image", nullptr},
        {"kitchen_id", nullptr},
        {"preparation_time_in_minutes", 0},
        {"warranty_id", 0},
        {"enable_stock", 0},
        {"expiry_period", "null"},
    };
    for (const auto& [key, value] : bareValues)
        EXPECT_EQ(map[key], value) << key;

    ProductModel full = bare;
    full.weight = 1.25;
    full.productCustomField1 = "ماء";
    full.enableStock = true;
    full.kitchenId = 3;
    full.warrantyId = 2;
    const Json fullMap = ProductController::productRowMap(full);
    // A weight that is set stays a number, although a missing one is text. Custom field 1 is
    // encoded in this map, as the base64 of its UTF-8 bytes, and true becomes 1.
    EXPECT_EQ(fullMap["weight"], 1.25);
    EXPECT_EQ(fullMap["product_custom_field1"], "2YXYp9ih");
    EXPECT_EQ(fullMap["enable_stock"], 1);
    EXPECT_EQ(fullMap["kitchen_id"], 3);
    EXPECT_EQ(fullMap["warranty_id"], 2);
}

TEST_P(ProductControllerTest, TheChoiceIsFollowedAtEveryCall) {
    ASSERT_TRUE(downloadProducts().ok());
    // Another spelling means the local store. In the SQL Server runs the download did not go
    // there, so 0 products are read; in the local runs it is the same store as before and still
    // has its 5.
    Settings::instance().setString(SettingsKeys::selectedServer, "sql server");
    EXPECT_EQ(runTask(m_controller.getProducts()).size(), onSqlServer() ? 0u : 5u)
        << "only the exact text selects SQL Server";
    // Back on the run's own store the rows are all there: the setting changed where the call
    // reads, not what is stored.
    chooseStore();
    EXPECT_EQ(runTask(m_controller.getProducts()).size(), 5u);
    if (onSqlServer())
        mssql().disconnect();
    // SQL Server without a connection (never connected in the local runs).
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    // Without a connection each call fails in its own way: the read gives an empty list,
    // addProduct a map with a message, updateKitchenId false and the download an error. None of
    // these throws, unlike holds(), so callers have to look at the result.
    EXPECT_TRUE(runTask(m_controller.getProducts()).empty());
    EXPECT_EQ(runTask(m_controller.addProduct(ProductModel{}))["message"],
              "❌ Not connected to the database.");
    EXPECT_FALSE(runTask(m_controller.updateKitchenId(1, 2)));
    // The credentials are read from the chosen store too.
    EXPECT_EQ(runTask(m_controller.getOnlineProducts(1)).error,
              "Exception: Failed to fetch authentication data");
}

// Locally a refusal in the middle of a list keeps the rows written before it
// and writes none after it, in any of the four lists; the console shows each
// row tried, the refusal and the end of the storing.
namespace {
// One run of threeProducts() against a store that already holds one or two of its ids. lines is
// the complete log in order, and the id lists at the end include the rows that before put there.
struct RefusalCase {
    const char* name;
    std::function<void(ProductController&)> before; // what the store holds first
    std::vector<std::string> lines;
    // Counts products and not rows: a link refused after three products still leaves this at 3.
    long long stored;
    long long skipped;
    std::string error;
    std::vector<long long> products, links, variations, combos; // ids stored afterwards
};

ProductModel catalogueProduct(long long id) {
    ProductModel p;
    p.id = id;
    p.name = "P" + std::to_string(id);
    return p;
}

// The product id comes first here, while ComboVariationModel starts with the variation id. Both
// are long long, so swapped arguments would compile.
VariationModel catalogueVariation(long long productId, long long id) {
    VariationModel v;
    v.productId = productId;
    v.variationId = id;
    v.variationName = "V" + std::to_string(id);
    return v;
}

// Three products, each at location 1 with one variation; product 3 is a combo
// of the variations of products 1 and 2.
CatalogueLists threeProducts() {
    // The ids show their table: links join to 11, 21 and 31, while variations are 10, 20 and 30.
    // The expected lists of the cases are built from these numbers.
    CatalogueLists lists;
    for (long long id : {1, 2, 3}) {
        lists.product.push_back(catalogueProduct(id));
        lists.productLocation.push_back({id, 1});
        lists.variation.push_back(catalogueVariation(id, id * 10));
    }
    // Each entry starts with the variation id and ends with the product id, and the stored id
    // joins them the other way round: {10, 1, 1, 3} becomes 310, and the next two become 420 and
    // 520.
    lists.comboVariation = {{10, 1, 1, 3}, {20, 1, 1, 4}, {20, 1, 1, 5}};
    return lists;
}

// The local store logs one line before a row and another once it is written, so a refused row
// shows the first without the second.
const std::string inserting = "📌 Inserting Product...";
const std::string inserted = "✅ Product Inserted Successfully";
const std::string linking = "📌 Inserting Product Location...";
const std::string linked = "✅ Product Location Inserted Successfully";
const std::string varying = "📌 Inserting Variation...";
const std::string varied = "✅ Variation Inserted Successfully";
const std::string combining = "📌 Inserting Combo Variation...";
const std::string combined = "✅ Combo Variation Inserted Successfully";

// Each case moves the refusal one list further in the order of writing. The lists before it are
// therefore complete and the ones after it stay empty. The refused id itself is among the stored
// ones, because before had put it there.
std::vector<RefusalCase> refusalCases() {
    return {
        {"Product",
         [](ProductController& c) { runTask(c.addProduct(catalogueProduct(2))); },
         {inserting, inserted, inserting,
          "❌ Error while inserting product: UNIQUE constraint failed: products.id",
          "❌ Error storing products: Exception: UNIQUE constraint failed: products.id"},
         1,
         0,
         "Exception: UNIQUE constraint failed: products.id",
         {1, 2},
         {},
         {},
         {}},
        {"Link",
         [](ProductController& c) {
             // The same pair as in the list, product 2 at location 1, with id 21. A repeat of a
             // pair is no clash with another one, so it stops the storing, and link 31 is not
             // tried.
             runTask(c.addProductLocation({2, 1}));
         },
         {inserting, inserted, inserting, inserted, inserting, inserted, linking, linked, linking,
          "❌ Error while inserting product location: UNIQUE constraint failed: product_locations.id",
          "❌ Error storing products: Exception: UNIQUE constraint failed: product_locations.id"},
         3,
         0,
         "Exception: UNIQUE constraint failed: product_locations.id",
         {1, 2, 3},
         {11, 21},
         {},
         {}},
        {"Variation",
         [](ProductController& c) { runTask(c.addVariation(catalogueVariation(2, 20))); },
         {inserting, inserted, inserting, inserted, inserting, inserted, linking, linked, linking, linked,
          linking, linked, varying, varied, varying,
          "❌ Error while inserting variation: UNIQUE constraint failed: product_variations.id",
          "❌ Error storing products: Exception: UNIQUE constraint failed: product_variations.id"},
         3,
         0,
         "Exception: UNIQUE constraint failed: product_variations.id",
         {1, 2, 3},
         {11, 21, 31},
         {10, 20},
         {}},
        // Product 4 with variation 20 joins to 420, held by product 42 with
        // variation 0: skipped. The one with product 5 is stored already.
        {"ComboAfterASkippedOne",
         [](ProductController& c) {
             runTask(c.addComboVariation({0, 1, 1, 42}));
             // Id 520 comes from the same pair as the last entry of the list, so it is refused and
             // not skipped. That leaves 310 as the one combo row the run itself writes.
             runTask(c.addComboVariation({20, 1, 1, 5}));
         },
         {inserting,
          inserted,
          inserting,
          inserted,
          inserting,
          inserted,
          linking,
          linked,
          linking,
          linked,
          linking,
          linked,
          varying,
          varied,
          varying,
          varied,
          varying,
          varied,
          combining,
          combined,
          combining,
          "❌ Error while inserting combo variation: UNIQUE constraint failed: combo_variations.id",
          "⚠️ Skipped combo variation of product 4 and 20: its id 420 is held by product 42 and 0",
          combining,
          "❌ Error while inserting combo variation: UNIQUE constraint failed: combo_variations.id",
          "❌ Error storing products: Exception: UNIQUE constraint failed: combo_variations.id"},
         3,
         1,
         "Exception: UNIQUE constraint failed: combo_variations.id",
         {1, 2, 3},
         {11, 21, 31},
         {10, 20, 30},
         {310, 420, 520}},
    };
}

// Reads the local database directly, past the controller, so a filter in the listing cannot hide a
// row. The query has to name its column id.
std::vector<long long> storedIds(const std::string& sql) {
    std::vector<long long> ids;
    // The text goes in as a parameter and not as a capture: a coroutine keeps its parameters in
    // its own frame, while captures stay in the lambda object.
    for (const Json& row : runTask([](std::string text) -> QCoro::Task<Rows> {
             Database* db = co_await DatabaseHelper::instance().database();
             co_return co_await db->rawQuery(std::move(text));
         }(sql)))
        ids.push_back(row.at("id").get<long long>());
    return ids;
}
} // namespace

// Built on PosTest and not on the store choice, since the expected errors are SQLite's own texts.
class LocalCatalogueRefusalTest : public PosTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(LocalCatalogueRefusalTest, KeepsTheRowsBeforeTheRefusalAndTriesNoneAfter) {
    const RefusalCase& c = GetParam();
    ProductController controller;
    c.before(controller);
    // Capturing starts after before has run, so the lines of its inserts do not end up at the head
    // of the compared log.
    LogCapture log;
    const DownloadResult result = runTask(controller.storeCatalogue(threeProducts()));
    // The whole log is compared, so a row tried after the refusal fails the test even if it left
    // nothing in the tables.
    EXPECT_EQ(log.lines(), c.lines);
    // Counts the products handed over, 3 in each case, whatever became of them.
    EXPECT_EQ(result.fetched, 3);
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(result.skipped, c.skipped);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(storedIds("SELECT id FROM products ORDER BY id"), c.products);
    EXPECT_EQ(storedIds("SELECT id FROM product_locations ORDER BY id"), c.links);
    // The alias supplies the column that storedIds reads, and ORDER BY then sorts by the variation
    // id as well.
    EXPECT_EQ(storedIds("SELECT variation_id AS id FROM product_variations ORDER BY id"), c.variations);
    EXPECT_EQ(storedIds("SELECT id FROM combo_variations ORDER BY id"), c.combos);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores, with no spaces.
INSTANTIATE_TEST_SUITE_P(Lists, LocalCatalogueRefusalTest, testing::ValuesIn(refusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });
