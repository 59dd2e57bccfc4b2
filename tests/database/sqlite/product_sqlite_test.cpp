#include "database/sql_error.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/product_model.h"
#include "pos_test.h"
#include "store_inputs.h"

#include <vector>

namespace {

using Item = StoreInputs::CatalogueItem;
using StoreInputs::productMap;

std::vector<std::string> names(const Rows& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows)
        out.push_back(r["name"].get<std::string>());
    return out;
}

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
    std::vector<std::string> search(const std::string& q, std::optional<long long> brand = std::nullopt,
                                    std::optional<long long> category = std::nullopt) {
        return names(runTask(m_products.searchProducts(brand, category, q)));
    }

    ProductSqlite m_products;
    ProductLocationSqlite m_links;
    VariationSqlite m_variations;
};

TEST_F(ProductSqliteTest, ListsActiveSellableProductsOfTheSelectedLocationInByteOrder) {
    add({{1, "apple"},
         {2, "Banana"},
         {3, "Cherry", "", 2},
         {4, "Date", "", 1, {{"is_inactive", 1}}},
         {5, "Elderberry", "", 1, {{"not_for_selling", 1}}},
         {6, "Zucchini"}});
    EXPECT_EQ(names(listing()), (std::vector<std::string>{"Banana", "Zucchini", "apple"}));
    EXPECT_EQ(names(listing(std::nullopt, 2)), (std::vector<std::string>{"Banana", "Zucchini"}));
    EXPECT_EQ(names(listing(1)), (std::vector<std::string>{"apple"}));
    for (long long hidden : {3, 4, 5})
        EXPECT_TRUE(listing(hidden).empty()) << hidden;

    const Rows one = listing(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 32u); // the products columns only

    Settings::instance().setInt(SettingsKeys::selectedLocationId, 2);
    EXPECT_EQ(names(listing()), (std::vector<std::string>{"Cherry"}));

    Settings::instance().remove(SettingsKeys::selectedLocationId);
    EXPECT_TRUE(listing().empty());
    EXPECT_TRUE(search("").empty());
}

TEST_F(ProductSqliteTest, SearchRanksAnEqualSkuThenNamePrefixesThenOtherMatches) {
    add({{1, "Zeta", "ABC"},
         {2, "abc cola", "x1"},
         {3, "ABC Juice", "x2"},
         {4, "Big abc", "x3"},
         {5, "Cream", "zabcz"},
         {6, "Other", "x4"},
         {7, "abc hidden", "x5", 1, {{"is_inactive", 1}}},
         {8, "abc elsewhere", "x6", 2}});
    EXPECT_EQ(search("abc"), (std::vector<std::string>{"Zeta", "ABC Juice", "abc cola", "Big abc", "Cream"}));
    EXPECT_EQ(search("ABC"), search("abc"));

    // An empty query matches every linked product; an empty SKU equals it.
    add({{9, "Plain"}});
    EXPECT_EQ(search("").front(), "Plain");
    EXPECT_EQ(search("").size(), 7u);

    // LIKE wildcards in the query keep their meaning.
    EXPECT_EQ(search("a%c c"), (std::vector<std::string>{"abc cola"}));
    EXPECT_EQ(search("e_a"), (std::vector<std::string>{"Zeta"}));
}

TEST_F(ProductSqliteTest, SearchFiltersByBrandAndCategoryAndStopsAtTwentyFive) {
    std::vector<Item> items;
    for (int i = 1; i <= 30; ++i)
        items.push_back(
            {i, "Tea " + std::to_string(100 + i), "", 1, {{"brand_id", i % 2}, {"category_id", i % 3}}});
    add(items);
    EXPECT_EQ(search("tea").size(), 25u);
    EXPECT_EQ(search("tea").front(), "Tea 101");
    EXPECT_EQ(search("tea", 1).size(), 15u);
    EXPECT_EQ(search("tea", 1, 0),
              (std::vector<std::string>{"Tea 103", "Tea 109", "Tea 115", "Tea 121", "Tea 127"}));
    EXPECT_EQ(search("tea", std::nullopt, 2).size(), 10u);
}

TEST_F(ProductSqliteTest, ApostrophesAndArabicRoundTripThroughInsertSearchAndEdit) {
    add({{1, "Ali's Karak", "AL'1", 1, {{"product_custom_field1", "2LTYp9mKINmD2LHZgw=="}}},
         {2, "شاي كرك", "ك-2"}});
    EXPECT_EQ(search("ali's"), (std::vector<std::string>{"Ali's Karak"}));
    EXPECT_EQ(search("al'1"), (std::vector<std::string>{"Ali's Karak"}));
    EXPECT_EQ(search("كرك"), (std::vector<std::string>{"شاي كرك"}));

    Json edit = {{"id", 2}, {"name", "كرك 'خاص'"}, {"sku", nullptr}};
    EXPECT_EQ(runTask(m_products.updateProduct(edit))["status"], "success");
    const Rows rows = listing(2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "كرك 'خاص'");
    EXPECT_EQ(rows[0]["sku"], "ك-2");
    EXPECT_EQ(listing(1)[0]["product_custom_field1"], "2LTYp9mKINmD2LHZgw==");
}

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

TEST_F(ProductSqliteTest, ADuplicateIdIsRefusedWithTheDatabasesKeyError) {
    add({{1, "Karak"}});
    LogCapture log;
    try {
        runTask(m_products.insertProduct(productMap({1, "Second"})));
        FAIL() << "a second product 1 was stored";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.isKeyViolation()) << e.what();
    }
    EXPECT_TRUE(log.contains("❌ Error while inserting product: ")) << log.all();
    EXPECT_EQ(names(listing()), (std::vector<std::string>{"Karak"}));
}

TEST_F(ProductSqliteTest, KitchenIdIsSetOrTheCallFails) {
    add({{1, "Karak"}});
    EXPECT_TRUE(runTask(m_products.updateKitchen(1, 3)));
    EXPECT_EQ(listing(1)[0]["kitchen_id"], 3);
    try {
        runTask(m_products.updateKitchen(99, 3));
        FAIL() << "no product 99, yet the kitchen id was reported set";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "❌ Failed to update Kitchen ID");
    }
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
