#include "controller/product_controller.h"
#include "database/database_helper.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class ProductControllerTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    static Rows rows(const std::string& sql) {
        return runTask([](std::string statement) -> QCoro::Task<Rows> {
            Database* db = co_await DatabaseHelper::instance().database();
            co_return co_await db->rawQuery(statement);
        }(sql));
    }
    // One product of the server's list with its links and one variation.
    static Json product(long long id, std::vector<long long> locations, Json extra = Json::object()) {
        Json links = Json::array();
        for (long long l : locations)
            links.push_back({{"id", l}});
        Json p = {{"id", id},
                  {"name", "P" + std::to_string(id)},
                  {"sku", "S" + std::to_string(id)},
                  {"product_locations", links},
                  {"product_variations",
                   Json::array({{{"name", "DUMMY"},
                                 {"variations", Json::array({{{"id", id * 100},
                                                              {"product_id", id},
                                                              {"sell_price_inc_tax", "2.00"}}})}}})}};
        p.update(extra);
        return p;
    }
    void serve(Json products) {
        m_fake.script("GET", "/public/connector/api/product",
                      FakeReply::json(200, {{"data", std::move(products)}}));
    }
    ProductController m_controller;
};

TEST_F(ProductControllerTest, DownloadStoresTheCatalogueForTheSalesScreen) {
    LogCapture log;
    const DownloadResult result = runTask(m_controller.getOnlineProducts());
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
    EXPECT_EQ(names, (std::vector<std::string>{"Breakfast Combo", "Chicken Shawarma", "Fresh Juice",
                                               "Karak Tea", "Mineral Water 500ml"}));
    EXPECT_EQ(runTask(m_controller.getProducts(2)).size(), 2u);
    EXPECT_EQ(runTask(m_controller.getProductLocations()).size(), 5u);

    const ProductModel karak = runTask(m_controller.getProducts(std::nullopt, 1)).at(0);
    EXPECT_EQ(karak.productCustomField1, "2LTYp9mKINmD2LHZgw==") << "the Arabic name stays base64 on reading";
    EXPECT_EQ(karak.brandId, 1);
    EXPECT_EQ(karak.categoryId, 4);
    EXPECT_EQ(rows("SELECT weight FROM products WHERE id = 1").at(0)["weight"], "NULL");

    const std::vector<VariationModel> juice = runTask(m_controller.getVariations(3));
    ASSERT_EQ(juice.size(), 2u);
    EXPECT_EQ(juice[1].variationName, "Large");
    EXPECT_EQ(juice[1].templateName, "Size");

    const std::vector<ComboVariationModel> combos = runTask(m_controller.getComboVariations());
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[1].productId, 4);
    EXPECT_EQ(combos[1].variationId, 21) << "a variation id sent as text";

    const auto found = runTask(m_controller.getProductAndVariationByVariationId(32));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->product.name, "Fresh Juice");
    EXPECT_EQ(found->variation.spIncTax, "15.0");
}

TEST_F(ProductControllerTest, VariationLookupsFollowTheirOrder) {
    serve(Json::array({product(1, {1}), product(2, {1}, {{"is_inactive", 1}})}));
    ASSERT_TRUE(runTask(m_controller.getOnlineProducts()).ok());
    EXPECT_TRUE(runTask(m_controller.getVariations()).empty());
    const std::vector<VariationModel> byId = runTask(m_controller.getVariations(1, std::nullopt, 200));
    ASSERT_EQ(byId.size(), 1u);
    EXPECT_EQ(byId[0].productId, 2) << "the variation id wins over the product id";
    EXPECT_EQ(runTask(m_controller.getVariations(std::nullopt, std::string("S1"))).size(), 0u)
        << "the server gave no sub-SKU";
    EXPECT_FALSE(runTask(m_controller.getProductAndVariationByVariationId(999)));
    EXPECT_FALSE(runTask(m_controller.getProductAndVariationByVariationId(200))) << "its product is inactive";
    EXPECT_TRUE(runTask(m_controller.getProductAndVariationByVariationId(100)));
}

TEST_F(ProductControllerTest, CollidingLinkIdsAreSkippedOtherRefusalsStop) {
    // Product 1 at location 23 and product 12 at location 3 both join to 123.
    serve(Json::array({product(1, {23}), product(12, {3, 1})}));
    LogCapture log;
    const DownloadResult first = runTask(m_controller.getOnlineProducts());
    EXPECT_TRUE(first.ok()) << *first.error;
    EXPECT_EQ(first.stored, 2);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_TRUE(log.contains(
        "⚠️ Skipped product location of product 12 and 3: its id 123 is held by product 1 and 23"));
    EXPECT_EQ(rows("SELECT id FROM product_locations ORDER BY id").size(), 2u);
    EXPECT_EQ(rows("SELECT id FROM product_variations").size(), 2u) << "the download went on after the skip";

    // Product 30 is new, product 1 is stored already: the download stops there.
    serve(Json::array({product(30, {1}), product(1, {23})}));
    const DownloadResult second = runTask(m_controller.getOnlineProducts());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.fetched, 2);
    EXPECT_EQ(second.stored, 1);
    EXPECT_TRUE(log.contains("❌ Error fetching online products: " + *second.error));
    EXPECT_EQ(rows("SELECT id FROM products WHERE id = 30").size(), 1u) << "what was written before stays";
    EXPECT_TRUE(rows("SELECT id FROM product_locations WHERE product_id = 30").empty())
        << "later rows are not tried";
}

TEST_F(ProductControllerTest, FailedFetchStoresNothingAndSaysWhy) {
    m_fake.script("GET", "/public/connector/api/product", FakeReply::json(500, {{"message", "down"}}));
    LogCapture log;
    const DownloadResult result = runTask(m_controller.getOnlineProducts());
    EXPECT_EQ(result.error, "Exception: Error fetching products: Exception: Failed to fetch products: 500");
    EXPECT_EQ(result.fetched, 0);
    EXPECT_TRUE(log.contains("❌ Error fetching online products: Exception: Error fetching products: "));
    EXPECT_TRUE(runTask(m_controller.fetchOnlineProducts()).product.empty());
    EXPECT_TRUE(rows("SELECT id FROM products").empty());
}

TEST_F(ProductControllerTest, FetchedListsStoreThroughTheSameSteps) {
    const CatalogueLists lists = runTask(m_controller.fetchOnlineProducts());
    EXPECT_EQ(lists.product.size(), 5u);
    EXPECT_TRUE(rows("SELECT id FROM products").empty()) << "fetching stores nothing";
    const DownloadResult stored = runTask(m_controller.storeCatalogue(lists));
    EXPECT_TRUE(stored.ok());
    EXPECT_EQ(stored.stored, 5);
    EXPECT_EQ(runTask(m_controller.getComboVariations()).size(), 2u);
    EXPECT_FALSE(runTask(m_controller.storeCatalogue(lists)).ok()) << "a product stored already stops it";
}

TEST_F(ProductControllerTest, RowMapFollowsTheStoredForm) {
    ProductModel bare;
    bare.id = 9;
    bare.name = "Bare";
    const Json map = ProductController::productRowMap(bare);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    EXPECT_EQ(keys.size(), 30u);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "category_id");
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
    EXPECT_EQ(fullMap["weight"], 1.25);
    EXPECT_EQ(fullMap["product_custom_field1"], "2YXYp9ih");
    EXPECT_EQ(fullMap["enable_stock"], 1);
    EXPECT_EQ(fullMap["kitchen_id"], 3);
    EXPECT_EQ(fullMap["warranty_id"], 2);
}

TEST_F(ProductControllerTest, SqlServerChoiceIsFollowedAtEveryCall) {
    ASSERT_TRUE(runTask(m_controller.getOnlineProducts()).ok());
    Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
    EXPECT_TRUE(runTask(m_controller.getProducts()).empty());
    EXPECT_EQ(runTask(m_controller.getOnlineProducts(1)).error,
              "Exception: Failed to fetch authentication data")
        << "the credentials come from the chosen store too";
    EXPECT_NE(errorOf(m_controller.addProduct(ProductModel{})).find("ProductMSSQL"), std::string::npos);
    Settings::instance().setString(SettingsKeys::selectedServer, "sql server");
    EXPECT_EQ(runTask(m_controller.getProducts()).size(), 5u) << "only the exact text selects SQL Server";
}
