/*
 * Drives the SQL Server stores for products, variations, product locations and combo variations,
 * then checks their answers and the rows they leave. Each store call gives a task that runTask
 * runs to its end; writes answer a status and message map, while reads answer text that
 * StoreInputs::rowsOf turns into rows. The stores are made anew for each call, so what passes from
 * one step to the next lies in the connection's database. Raw SQL is used where a test needs a row
 * the stores would not write, or wants to see a value as it is kept.
 */
#include "database/mssql/combo_variation_mssql.h"
#include "database/mssql/mssql_values.h"
#include "database/mssql/product_location_mssql.h"
#include "database/mssql/product_mssql.h"
#include "database/mssql/variation_mssql.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/product_model.h"
#include "model/variation_model.h"
#include "mssql_test.h"
#include "store_inputs.h"

#include <gtest/gtest.h>

#include <vector>

// The cases both catalogues answer are in catalogue_store_family_test.cpp;
// here SQL Server's own: how it keeps texts, names and links, and
// connection handling.

namespace {

using Item = StoreInputs::CatalogueItem;
using StoreInputs::productMap;

// The prices are given as text on purpose, since the edit test later compares them as numbers
// (10.5). The sub_sku is built from the variation id, so variation 11 gets "S-11", which the sku
// filter below searches for.
Json variationMap(long long productId, long long variationId, const std::string& templateName,
                  const std::string& variationName) {
    return Json{{"product_id", productId},
                {"template_name", templateName},
                {"variation_id", variationId},
                {"variation_name", variationName},
                {"sub_sku", "S-" + std::to_string(variationId)},
                {"dpp_inc_tax", "10.50"},
                {"sp_inc_tax", "12.00"}};
}

// The exact map the inserts and the product update answer without a connection. Reads answer the
// empty text instead, and updateKitchen answers false.
const Json kNotConnected = Json{{"status", "error"}, {"message", "❌ Not connected to the database."}};

} // namespace

class CatalogueMSSQLTest : public MSSQLTargetTest {
protected:
    // Location 1 is the selected one in all these tests; products meant to be listed are linked to
    // it.
    void SetUp() override {
        MSSQLTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }

    // Inserts each product and then its link to the item's location. An ASSERT in here leaves only
    // this helper, not the test that called it, so a test goes on after a failed add.
    void add(const std::vector<Item>& items) {
        for (const Item& item : items) {
            ASSERT_EQ(runTask(products().insertProduct(productMap(item)))["status"], "success") << item.name;
            ASSERT_EQ(runTask(links().insertProductLocation(item.id, item.location))["status"], "success");
        }
    }
    // Gives the store's answer as raw text; the caller parses it with rowsOf. Without arguments
    // neither filter is set.
    std::string listing(std::optional<long long> id = std::nullopt,
                        std::optional<long long> limit = std::nullopt) {
        return runTask(products().getProducts(id, limit));
    }

    // Each call returns a temporary store on the fixture's connection. It lives to the end of the
    // full expression, so its task has to be finished there by runTask and not be kept for later.
    ProductMSSQL products() { return ProductMSSQL(connection()); }
    ProductLocationMSSQL links() { return ProductLocationMSSQL(connection()); }
    VariationMSSQL variations() { return VariationMSSQL(connection()); }
};

TEST_P(CatalogueMSSQLTest, AStoredProductReadsBackWithServerTimesAndNullTexts) {
    Json map = productMap({42, "Karak", "K-42", 1, {{"expiry_period", "null"}, {"kitchen_id", 2}}});
    // Capturing has to start before the insert, or the line with the generated query would be
    // missed.
    LogCapture log;
    EXPECT_EQ(runTask(products().insertProduct(map)),
              (Json{{"status", "success"}, {"message", "Product inserted successfully"}}));
    EXPECT_TRUE(log.contains("✅ Generate Query : INSERT INTO products (")) << log.all();
    // The link puts the product at location 1, the one SetUp selected, before it is listed.
    runTask(links().insertProductLocation(42, 1));
    const Json rows = StoreInputs::rowsOf(listing(42));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["weight"].is_null()) << "the text NULL is written as NULL";
    EXPECT_TRUE(rows[0]["expiry_period"].is_null()) << "the text null is written as NULL";
    // The time differs on each run, so the test asks only that it can be parsed.
    EXPECT_TRUE(DateTime::parse(rows[0]["created_at"].get<std::string>())) << rows[0]["created_at"];
    const ProductModel back = ProductModel::fromJsonLocal(rows[0]);
    EXPECT_EQ(back.sku, "K-42");
    EXPECT_EQ(back.kitchenId, 2);
}

TEST_P(CatalogueMSSQLTest, EditChangesTheSingleVariationsPricesAlsoForANullType) {
    add({{1, "Karak"}, {2, "Combo", "", 1, {{"type", "combo"}}}});
    // Set by raw SQL after the insert. In SQL a comparison with NULL is never true, so a plain
    // test for the single type would pass this product by; a NULL type has to count as single.
    sql("UPDATE products SET type = NULL WHERE id = 1");
    ASSERT_EQ(runTask(variations().insertVariation(variationMap(1, 11, "Karak", "DUMMY")))["status"],
              "success");
    ASSERT_EQ(runTask(variations().insertVariation(variationMap(2, 21, "Combo", "DUMMY")))["status"],
              "success");

    // One price is a number and the other text; both must reach the variation as numbers, 4.0 and
    // 5.5 in place of 10.5 and 12.
    const Json edit = {{"id", 1}, {"single_dpp", 4.0}, {"single_dsp", "5.5"}};
    EXPECT_EQ(runTask(products().updateProduct(edit))["status"], "success");
    const Json single = StoreInputs::rowsOf(runTask(variations().getVariations(1)));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]["dpp_inc_tax"], 4.0);
    EXPECT_EQ(single[0]["sp_inc_tax"], 5.5);

    // The update itself succeeds for a combo, but its variation keeps 10.5.
    const Json comboEdit = {{"id", 2}, {"single_dpp", 4.0}};
    EXPECT_EQ(runTask(products().updateProduct(comboEdit))["status"], "success");
    EXPECT_EQ(StoreInputs::rowsOf(runTask(variations().getVariations(2)))[0]["dpp_inc_tax"], 10.5)
        << "only single products";

    // An edit that must be refused, with the full message expected for it.
    struct Case {
        Json edit;
        std::string message;
    };
    // Id 99 has no row. Id "1" does name an existing product but is text, and it is refused rather
    // than converted.
    for (const Case& c : {Case{{{"id", 99}, {"name", "x"}}, "❌ Product not found."},
                          Case{{{"id", "1"}, {"name", "x"}}, "❌ Error: the product id is not an integer"}})
        EXPECT_EQ(runTask(products().updateProduct(c.edit)),
                  (Json{{"status", "error"}, {"message", c.message}}));
}

TEST_P(CatalogueMSSQLTest, ABlankPriceIsStoredAsNoValueInsteadOfLosingTheVariation) {
    // Both prices are blank in different ways; neither may make the insert fail, and both come
    // back as null.
    Json blank = variationMap(1, 11, "Karak", "DUMMY");
    blank["dpp_inc_tax"] = "";
    blank["sp_inc_tax"] = " ";
    ASSERT_EQ(runTask(variations().insertVariation(blank))["status"], "success");
    const Json stored = StoreInputs::rowsOf(runTask(variations().getVariations(1)));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0]["dpp_inc_tax"].is_null());
    EXPECT_TRUE(stored[0]["sp_inc_tax"].is_null());
    EXPECT_EQ(stored[0]["sub_sku"], "S-11") << "blank text stays text where the column is text";
}

TEST_P(CatalogueMSSQLTest, VariationNamesAreKeptAsBase64AndAnInvalidValueComesBackAsStored) {
    const std::string arabic = "كرك بالهيل";
    ASSERT_EQ(runTask(variations().insertVariation(variationMap(1, 11, arabic, "Large"))),
              (Json{{"status", "success"}, {"message", "Variation inserted successfully"}}));
    // Read past the store, which would decode the names, to see what the table really holds.
    const Rows raw = sql("SELECT template_name, variation_name FROM product_variations");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0]["template_name"], MSSQLValues::toBase64(arabic));

    // Put in without encoding: the first name has a space and the second has "@", neither of which
    // belongs to the base64 alphabet. Decoding fails, so the store must warn and hand back the
    // stored text.
    sql("INSERT INTO product_variations (id, product_id, variation_id, template_name, variation_name)"
        " VALUES (12, 1, 12, N'not base64', N'@@')");
    LogCapture log;
    const Json rows = StoreInputs::rowsOf(runTask(variations().getVariations(1)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["template_name"], arabic);
    EXPECT_EQ(rows[0]["variation_name"], "Large");
    EXPECT_EQ(rows[1]["template_name"], "not base64");
    EXPECT_EQ(rows[1]["variation_name"], "@@");
    EXPECT_TRUE(log.contains("⚠️ Failed to decode template_name: ")) << log.all();
    EXPECT_TRUE(log.contains("⚠️ Failed to decode variation_name: ")) << log.all();
    EXPECT_EQ(VariationModel::fromJsonForLocal(rows[0]).variationId, 11);

    // Each filter works alone: the variation id finds row 12, and the sku finds only row 11, as
    // row 12 was inserted without one.
    EXPECT_EQ(StoreInputs::rowsOf(runTask(variations().getVariations(std::nullopt, 12))).size(), 1u);
    EXPECT_EQ(
        StoreInputs::rowsOf(runTask(variations().getVariations(std::nullopt, std::nullopt, "S-11"))).size(),
        1u);

    // A null name is an error, not a blank name. Only the start of the message is compared,
    // because the reason follows it.
    Json nameless = variationMap(1, 13, "x", "y");
    nameless["variation_name"] = nullptr;
    const Json refused = runTask(variations().insertVariation(nameless));
    EXPECT_EQ(refused["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(refused["message"], "❌ Error while inserting variation: "))
        << refused.dump();
}

TEST_P(CatalogueMSSQLTest, LinksUseJoinedIdsAndTheLocationReadHasNoLimit) {
    // Every link goes to location 7, so the joined ids run from 17 to 307 without a clash.
    for (long long product = 1; product <= 30; ++product)
        ASSERT_EQ(runTask(links().insertProductLocation(product, 7)),
                  (Json{{"status", "success"}, {"message", "Product location inserted successfully"}}));
    const Json rows = StoreInputs::rowsOf(runTask(links().getProductLocations()));
    EXPECT_EQ(rows.size(), 30u);
    // The id is the product id followed by the location id: 12 and 7 give 127.
    EXPECT_EQ(sql("SELECT id FROM product_locations WHERE product_id = 12")[0]["id"], 127);

    // 1 and 27 run together as 12 and 7 do: the key refuses the second.
    const Json collision = runTask(links().insertProductLocation(1, 27));
    EXPECT_EQ(collision["status"], "error");
    EXPECT_TRUE(StoreInputs::startsWith(collision["message"], "❌ Error while inserting product location: "));
    // The largest 64-bit number with a 1 put behind it no longer fits 64 bits, so the insert must
    // answer an error instead of storing a wrapped id.
    const Json overflow = runTask(links().insertProductLocation(9223372036854775807LL, 1));
    EXPECT_EQ(overflow["status"], "error");

    ComboVariationMSSQL combos(connection());
    LogCapture log;
    // Product 5 and variation 11 join to the link id 511.
    const Json combo = {{"product_id", 5}, {"variation_id", 11}, {"quantity", 2.0}, {"unit_id", 1}};
    EXPECT_EQ(runTask(combos.insertComboVariation(combo)),
              (Json{{"status", "success"}, {"message", "Combo variation inserted successfully"}}));
    EXPECT_EQ(log.lines().front(), "511") << "the link id alone";
    const Json stored = StoreInputs::rowsOf(runTask(combos.getComboVariations()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], 511);
    EXPECT_EQ(stored[0]["quantity"], 2.0);
    // The same pair joins to 511 again, so the primary key refuses the second insert.
    EXPECT_EQ(runTask(combos.insertComboVariation(combo))["status"], "error");
}

TEST_P(CatalogueMSSQLTest, NotConnectedEveryOperationAnswersWithoutTouchingTheDatabase) {
    // Made without a driver and never connected, so each store has to notice the missing session
    // by itself and answer in its own form instead of throwing.
    MSSQLConnection fresh(nullptr);
    EXPECT_EQ(runTask(ProductMSSQL(fresh).getProducts()), "");
    EXPECT_EQ(runTask(ProductMSSQL(fresh).searchProducts(std::nullopt, std::nullopt, "a")), "");
    EXPECT_EQ(runTask(ProductMSSQL(fresh).insertProduct(productMap({1, "a"}))), kNotConnected);
    EXPECT_EQ(runTask(ProductMSSQL(fresh).updateProduct(Json{{"id", 1}})), kNotConnected);
    EXPECT_FALSE(runTask(ProductMSSQL(fresh).updateKitchen(1, 3)));
    EXPECT_EQ(runTask(VariationMSSQL(fresh).getVariations(1)), "");
    EXPECT_EQ(runTask(VariationMSSQL(fresh).insertVariation(variationMap(1, 1, "a", "b"))), kNotConnected);
    EXPECT_EQ(runTask(ComboVariationMSSQL(fresh).getComboVariations()), "");
    EXPECT_EQ(runTask(ProductLocationMSSQL(fresh).getProductLocations()), "");
    EXPECT_EQ(runTask(ProductLocationMSSQL(fresh).insertProductLocation(1, 1)), kNotConnected);
    EXPECT_TRUE(recorder().statements().empty());
}

// TEST_P cases run only when their fixture is instantiated; without this line none of the tests
// above would run.
INSTANTIATE_MSSQL_TARGETS(CatalogueMSSQLTest);
