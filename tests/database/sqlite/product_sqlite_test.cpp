#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/product_model.h"
#include "pos_test.h"
#include "store_inputs.h"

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
