/*
 * Runs the same product, search and variation cases against the SQLite and the SQL Server classes.
 * The first fixture's helpers call the family's own class and turn its answer into one JSON shape,
 * so most expectations are written once and the tests branch only where the families really
 * differ: name order, empty answers and the way errors are reported. The second fixture adds units
 * and variations and reads through the CatalogueStore face, over the rows the first fixture's
 * helpers wrote. Both rely on the selected location that SetUp stores, since listings and searches
 * are limited to it.
 */
#include "database/mssql/catalogue_mssql_store.h"
#include "database/mssql/product_location_mssql.h"
#include "database/mssql/product_mssql.h"
#include "database/mssql/unit_mssql.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_sqlite_store.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/unit_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "model/reference_fixtures.h"
#include "store_family.h"
#include "store_inputs.h"

#include <algorithm>
#include <memory>
#include <vector>

// The product cases both catalogue families answer, each member through its
// own classes (the local ones answer rows and row ids, SQL Server JSON text
// and status maps). Both-store cases through the controllers' face are in
// catalogue_store_test.cpp.

class CatalogueStoreFamily : public StoreFamilyTest {
protected:
    using Item = StoreInputs::CatalogueItem;
    using Names = std::vector<std::string>;

    void SetUp() override {
        StoreFamilyTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }

    // A product is stored before its location link, and without the link it would be in no
    // listing. An item that names no location goes to location 1, the one SetUp selects.
    void add(const std::vector<Item>& items) {
        for (const Item& item : items) {
            // The local insert gives no status to check: it throws when it fails, which ends the
            // test by itself. SQL Server reports a failure in the answer, so there the status has
            // to be asserted.
            if (onSqlite()) {
                runTask(m_products.insertProduct(StoreInputs::productMap(item)));
                runTask(m_links.insertProductLocation(item.id, item.location));
                continue;
            }
            ASSERT_EQ(runTask(products().insertProduct(StoreInputs::productMap(item)))["status"], "success")
                << item.name;
            ASSERT_EQ(runTask(links().insertProductLocation(item.id, item.location))["status"], "success");
        }
    }
    // The member's answer: rows locally, JSON text on SQL Server ("" for none).
    Json listingAnswer(std::optional<long long> id = std::nullopt,
                       std::optional<long long> limit = std::nullopt) {
        if (onSqlite())
            return Json(runTask(m_products.getProducts(id, limit)));
        return runTask(products().getProducts(id, limit));
    }
    Json listing(std::optional<long long> id = std::nullopt, std::optional<long long> limit = std::nullopt) {
        // SQL Server's text is parsed so that callers compare rows whichever family ran. Its ""
        // for no rows must come out as an empty value too, because the tests ask empty() of the
        // result.
        const Json answer = listingAnswer(id, limit);
        return answer.is_string() ? StoreInputs::rowsOf(answer.get<std::string>()) : answer;
    }
    Names search(const std::string& q, std::optional<long long> brand = std::nullopt,
                 std::optional<long long> category = std::nullopt) {
        // Both branches must have one type for the conditional, hence the explicit Json around the
        // local rows.
        const Json rows = onSqlite()
                              ? Json(runTask(m_products.searchProducts(brand, category, q)))
                              : StoreInputs::rowsOf(runTask(products().searchProducts(brand, category, q)));
        return names(rows);
    }
    Json updateProduct(const Json& edit) {
        return onSqlite() ? runTask(m_products.updateProduct(edit)) : runTask(products().updateProduct(edit));
    }
    bool updateKitchen(long long product, long long kitchen) {
        return onSqlite() ? runTask(m_products.updateKitchen(product, kitchen))
                          : runTask(products().updateKitchen(product, kitchen));
    }
    static Names names(const Json& rows) {
        Names out;
        for (const Json& r : rows)
            out.push_back(r["name"].get<std::string>());
        return out;
    }

    // Built anew at each call and only behind an onSqlite() check, so a SQLite run does not ask
    // for a server connection here.
    ProductMSSQL products() { return ProductMSSQL(connection()); }
    ProductLocationMSSQL links() { return ProductLocationMSSQL(connection()); }

    ProductSqlite m_products;
    ProductLocationSqlite m_links;
};
INSTANTIATE_STORE_FAMILIES(CatalogueStoreFamily);

TEST_P(CatalogueStoreFamily, ListsActiveSellableProductsOfTheSelectedLocation) {
    add({{1, "apple"},
         {2, "Banana"},
         {3, "Cherry", "", 2},
         {4, "Date", "", 1, {{"is_inactive", 1}}},
         {5, "Elderberry", "", 1, {{"not_for_selling", 1}}},
         {6, "Zucchini"}});
    // By name: byte order locally, SQL Server's case-insensitive collation.
    const Names all =
        onSqlite() ? Names{"Banana", "Zucchini", "apple"} : Names{"apple", "Banana", "Zucchini"};
    EXPECT_EQ(names(listing()), all);
    // The limit has to cut after the sorting: the first two of the family's own name order, not
    // the first two ids.
    EXPECT_EQ(names(listing(std::nullopt, 2)), Names(all.begin(), all.begin() + 2));
    EXPECT_EQ(names(listing(1)), Names{"apple"});
    // Each is hidden for a different reason: 3 is linked to location 2, 4 is inactive and 5 is not
    // for selling. Asking for the id directly must not get round these filters.
    for (long long hidden : {3, 4, 5}) {
        EXPECT_TRUE(listing(hidden).empty()) << hidden;
        if (!onSqlite()) {
            EXPECT_EQ(listingAnswer(hidden), "") << hidden;
        }
    }
    if (onSqlite()) {
        const Json one = listing(1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].size(), 32u); // the products columns only
    }

    // The setting is changed between two calls on the same data, so the listing must read it at
    // each call; a remembered location 1 would still give apple, Banana and Zucchini.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 2);
    EXPECT_EQ(names(listing()), Names{"Cherry"});

    // With no location selected the answer is empty, not the products of both locations. The
    // capture must exist before the calls, as it is asked for what they log.
    Settings::instance().remove(SettingsKeys::selectedLocationId);
    LogCapture log;
    EXPECT_TRUE(listing().empty());
    EXPECT_TRUE(search("").empty());
    if (!onSqlite()) {
        EXPECT_EQ(listingAnswer(), "");
        EXPECT_TRUE(log.contains("⚠️ No data found"));
        EXPECT_TRUE(log.contains("⚠️ No search results found"));
    }
}

TEST_P(CatalogueStoreFamily, SearchRanksAnEqualSkuThenNamePrefixesThenOtherMatches) {
    // Zeta comes first because its SKU ABC equals "abc" without regard to case, though its name
    // does not hold the text. "Big abc" and Cream match inside the name and inside the SKU and
    // share the last rank, in name order. Products 7 and 8 would be name prefixes, but one is
    // inactive and the other is at location 2.
    add({{1, "Zeta", "ABC"},
         {2, "abc cola", "x1"},
         {3, "ABC Juice", "x2"},
         {4, "Big abc", "x3"},
         {5, "Cream", "zabcz"},
         {6, "Other", "x4"},
         {7, "abc hidden", "x5", 1, {{"is_inactive", 1}}},
         {8, "abc elsewhere", "x6", 2}});
    // Name prefixes in each store's name order.
    const Names ranked = onSqlite() ? Names{"Zeta", "ABC Juice", "abc cola", "Big abc", "Cream"}
                                    : Names{"Zeta", "abc cola", "ABC Juice", "Big abc", "Cream"};
    EXPECT_EQ(search("abc"), ranked);
    // Typing capitals must change neither the matches nor their ranks.
    EXPECT_EQ(search("ABC"), search("abc"));
    if (!onSqlite())
        return;

    // An empty query matches every linked product; an empty SKU equals it.
    add({{9, "Plain"}});
    EXPECT_EQ(search("").front(), "Plain");
    // Seven is products 1 to 6 plus Plain; the inactive 7 and product 8 at location 2 stay out
    // even when the text is empty.
    EXPECT_EQ(search("").size(), 7u);
}

// A typed %, _ or [ is a character the cashier looks for, not a wildcard:
// each finds only the names and SKUs that hold it, on both families.
TEST_P(CatalogueStoreFamily, SearchFindsPercentUnderscoreAndBracketAsTyped) {
    add({{1, "Zeta", "ABC"},
         {2, "abc cola", "x1"},
         {3, "Tea 100%", "T1"},
         {4, "Milk", "M_4"},
         {5, "Cup [L]", "C5"},
         {6, "Tab%c c", "x6"}});
    // As a wildcard, % would match all six products instead of these two.
    EXPECT_EQ(search("%"), (Names{"Tab%c c", "Tea 100%"}));
    EXPECT_EQ(search("_"), Names{"Milk"});
    // Read as a pattern, "b%c c" would also find "abc cola": the b, nothing for the %, then "c c".
    EXPECT_EQ(search("b%c c"), Names{"Tab%c c"});
    // No name or SKU holds "e_a", but with _ standing for one character Zeta would match through
    // "eta".
    EXPECT_EQ(search("e_a"), Names{});
    EXPECT_EQ(search("m_4"), Names{"Milk"}) << "an equal SKU with its _";
    // As a LIKE set, "[l]" would match a single l and so bring in Milk and "abc cola".
    EXPECT_EQ(search("[l]"), Names{"Cup [L]"});
    EXPECT_EQ(search("["), Names{"Cup [L]"});
    EXPECT_EQ(search("[a-z]"), Names{});
}

// A name in capitals beyond ASCII is found by its words in any case on both
// families (the local store folds both sides alike, SQL Server's LOWER()
// and collation do), ranked alike.
TEST_P(CatalogueStoreFamily, SearchFindsAccentedCapitalsByTheirWordsInAnyCase) {
    // The accented letters are spread over capital names, a mixed-case name and an SKU, so folding
    // only ASCII, or only one side of the comparison, fails at least one of the searches below.
    add({{1, "CRÈME BRÛLÉE", "CB1"}, {2, "CAFÉ", "CF2"}, {3, "Café Latte", "CL3"}, {4, "Tea", "ÇAY-4"}});
    for (const char* text : {"crème", "CRÈME", "brûlée", "Brûlée"})
        EXPECT_EQ(search(text), Names{"CRÈME BRÛLÉE"}) << text;
    // Both names start with the text, so they share a rank and the name decides. CAFÉ is first in
    // either order: its capital A sorts before a in bytes, and it is the shorter of two otherwise
    // equal beginnings without case.
    EXPECT_EQ(search("café"), (Names{"CAFÉ", "Café Latte"}));
    EXPECT_EQ(search("CAFÉ"), search("café"));
    EXPECT_EQ(search("çay-4"), Names{"Tea"}) << "an SKU too";
}

TEST_P(CatalogueStoreFamily, SearchFiltersByBrandAndCategoryAndStopsAtTwentyFive) {
    std::vector<Item> items;
    // Ids and names run from 101 to 130, always three digits, so name order is also number order.
    // Brand is i % 2 and category i % 3, which gives 15 products per brand and 10 per category,
    // both below the cap of 25.
    for (int i = 1; i <= 30; ++i)
        items.push_back({100 + i,
                         "Tea " + std::to_string(100 + i),
                         "",
                         1,
                         {{"brand_id", i % 2}, {"category_id", i % 3}}});
    add(items);
    EXPECT_EQ(search("tea").size(), 25u);
    EXPECT_EQ(search("tea").front(), "Tea 101");
    EXPECT_EQ(search("tea", 1).size(), 15u);
    // Category 0 is a real filter value, unlike an absent one: brand 1 alone gives 15 rows, and
    // with category 0 only the odd multiples of three are left, i = 3, 9, 15, 21 and 27.
    EXPECT_EQ(search("tea", 1, 0), (Names{"Tea 103", "Tea 109", "Tea 115", "Tea 121", "Tea 127"}));
    EXPECT_EQ(search("tea", std::nullopt, 2).size(), 10u);
    if (onSqlite())
        return;
    // The typed text may reach the server only as a parameter, so it must not appear in the SQL of
    // a recorded statement.
    for (const auto& call : recorder().statements())
        EXPECT_EQ(call.sql.find("tea"), std::string::npos) << "the query is bound: " << call.sql;
}

TEST_P(CatalogueStoreFamily, ApostrophesAndArabicRoundTripThroughInsertSearchAndEdit) {
    add({{1, "Ali's Karak", "AL'1", 1, {{"product_custom_field1", "2LTYp9mKINmD2LHZgw=="}}},
         {2, "شاي كرك", "ك-2"}});
    EXPECT_EQ(search("ali's"), Names{"Ali's Karak"});
    EXPECT_EQ(search("al'1"), Names{"Ali's Karak"});
    EXPECT_EQ(search("كرك"), Names{"شاي كرك"});

    // A null SKU in an edit means "leave it": the name changes below while the stored ك-2 stays.
    const Json edit = {{"id", 2}, {"name", "كرك 'خاص'"}, {"sku", nullptr}};
    EXPECT_EQ(updateProduct(edit),
              (Json{{"status", "success"}, {"message", "✅ Product and variation updated successfully."}}));
    const Json rows = listing(2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "كرك 'خاص'");
    EXPECT_EQ(rows[0]["sku"], "ك-2");
    // The edit of product 2 must not touch product 1, whose custom field comes back character for
    // character.
    EXPECT_EQ(listing(1)[0]["product_custom_field1"], "2LTYp9mKINmD2LHZgw==");
}

TEST_P(CatalogueStoreFamily, ADuplicateIdIsRefusedWithTheDatabasesKeyError) {
    add({{1, "Karak"}});
    LogCapture log;
    if (onSqlite()) {
        // The local class logs the failure and then lets the SqlError through, so both are
        // checked. ADD_FAILURE covers the case where the second insert is accepted and nothing is
        // thrown.
        try {
            runTask(m_products.insertProduct(StoreInputs::productMap({1, "Second"})));
            ADD_FAILURE() << "a second product 1 was stored";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.isKeyViolation()) << e.what();
        }
        EXPECT_TRUE(log.contains("❌ Error while inserting product: ")) << log.all();
    } else {
        // SQL Server's class does not throw here but puts the database's message into the status
        // map, so the key error is recognised by its text.
        const Json answer = runTask(products().insertProduct(StoreInputs::productMap({1, "Second"})));
        EXPECT_EQ(answer["status"], "error");
        EXPECT_TRUE(StoreInputs::startsWith(answer["message"], "❌ Error while inserting product: "))
            << answer.dump();
        EXPECT_NE(answer["message"].get<std::string>().find("PRIMARY KEY"), std::string::npos)
            << answer.dump();
    }
    EXPECT_EQ(names(listing()), Names{"Karak"}) << "the stored row stays";
}

TEST_P(CatalogueStoreFamily, KitchenIdIsSetAndAMissingProductFailsOnlyLocally) {
    add({{1, "Karak"}});
    EXPECT_TRUE(updateKitchen(1, 3));
    EXPECT_EQ(listing(1)[0]["kitchen_id"], 3);
    if (!onSqlite()) {
        EXPECT_TRUE(updateKitchen(99, 3)) << "SQL Server answers true once the statement ran";
        return;
    }
    // The local store turns an update of a product that does not exist into an exception, where a
    // caller that only looks at the returned bool would not see it.
    try {
        updateKitchen(99, 3);
        ADD_FAILURE() << "no product 99, yet the kitchen id was reported set";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "❌ Failed to update Kitchen ID");
    }
}

// The combined read a cart line takes, through the face the controller uses:
// it must give exactly what the three single reads give.
class VariationEntryFamily : public CatalogueStoreFamily {
protected:
    // The server store is made at the first call and kept for the rest of the test, so repeated
    // reads go through the same object; a SQLite run never builds it.
    CatalogueStore& store() {
        if (onSqlite())
            return m_localStore;
        if (!m_serverStore)
            m_serverStore = std::make_unique<CatalogueMSSQLStore>(connection());
        return *m_serverStore;
    }
    // A null base makes a unit that stands by itself; otherwise baseUnit is the id of the unit it
    // is derived from.
    void addUnit(long long id, Json baseUnit = nullptr) {
        const UnitModel unit = UnitModel::fromJson(ReferenceFixtures::unit(id, baseUnit));
        if (onSqlite())
            runTask(UnitSqlite().insertUnit(unit));
        else
            ASSERT_EQ(runTask(UnitMSSQL(connection()).insertUnit(unit))["status"], "success");
    }
    // Without a sub-SKU the variation's id as text is used, so variation 12 is stored with "12"
    // and the codes stay distinct.
    void addVariation(long long productId, long long variationId, std::string subSku = {}) {
        const Json map{{"product_id", productId},
                       {"template_name", "Size"},
                       {"variation_id", variationId},
                       {"variation_name", "V" + std::to_string(variationId)},
                       {"sub_sku", subSku.empty() ? std::to_string(variationId) : subSku},
                       {"dpp_inc_tax", "1.00"},
                       {"sp_inc_tax", "2.50"}};
        ASSERT_EQ(runTask(store().addVariation(map))["status"], "success");
    }
    static std::vector<long long> ids(const Rows& rows) {
        std::vector<long long> out;
        for (const Json& row : rows)
            out.push_back(row["id"].get<long long>());
        std::sort(out.begin(), out.end()); // SQL Server gives units in no order
        return out;
    }

    CatalogueSqliteStore m_localStore;
    std::unique_ptr<CatalogueMSSQLStore> m_serverStore;
};
INSTANTIATE_STORE_FAMILIES(VariationEntryFamily);

TEST_P(VariationEntryFamily, GivesTheVariationItsListedProductAndThatProductsUnits) {
    // One product for each outcome: 1 is sold and has unit 2, 2 is inactive, 3 has unit id 0 and 4
    // is linked to another location.
    add({{1, "Tea", "", 1, {{"unit_id", 2}}},
         {2, "Retired", "", 1, {{"is_inactive", 1}, {"unit_id", 2}}},
         {3, "Loose", "", 1, {{"unit_id", 0}}},
         {4, "Elsewhere", "", 2, {{"unit_id", 2}}}});
    addVariation(1, 11);
    addVariation(1, 12);
    addVariation(2, 21);
    addVariation(3, 31);
    addVariation(4, 41);
    // Unit 2 is based on 1 and unit 3 on 2, while 4 is unrelated. For a product in unit 2 the read
    // goes one way only: it takes 2 and 3, but not 2's own base.
    addUnit(1);
    addUnit(2, 1);
    addUnit(3, 2);
    addUnit(4);

    // Product 1 also has variation 11, so a single row with id 12 shows that the read selects by
    // variation and not by product.
    const VariationEntryRows tea = runTask(store().getVariationEntry(12, true));
    EXPECT_EQ(tea.variation, runTask(store().getVariations(std::nullopt, 12, std::nullopt)));
    ASSERT_EQ(tea.variation.size(), 1u);
    EXPECT_EQ(tea.variation[0]["variation_id"], 12);
    EXPECT_EQ(tea.product, runTask(store().getProducts(1, 1)));
    ASSERT_EQ(tea.product.size(), 1u);
    EXPECT_EQ(tea.product[0]["name"], "Tea");
    EXPECT_EQ(ids(tea.units), (std::vector<long long>{2, 3})) << "the product's unit and those based on it";

    const VariationEntryRows withoutUnits = runTask(store().getVariationEntry(12, false));
    EXPECT_EQ(withoutUnits.product, tea.product);
    EXPECT_TRUE(withoutUnits.units.empty());

    EXPECT_EQ(ids(runTask(store().getVariationEntry(31, true)).units), (std::vector<long long>{1, 2, 3, 4}))
        << "a product without a unit reads every unit";

    // The variation itself is found, but its product is inactive or elsewhere and so not listed.
    // Units follow the listed product: there must be none, neither those of unit 2 nor the full
    // list a product without a unit gets.
    for (long long notSold : {21, 41}) {
        const VariationEntryRows entry = runTask(store().getVariationEntry(notSold, true));
        EXPECT_EQ(entry.variation.size(), 1u) << notSold;
        EXPECT_TRUE(entry.product.empty()) << notSold;
        EXPECT_TRUE(entry.units.empty()) << notSold;
    }

    const VariationEntryRows unknown = runTask(store().getVariationEntry(99, true));
    EXPECT_TRUE(unknown.variation.empty());
    EXPECT_TRUE(unknown.product.empty());
    EXPECT_TRUE(unknown.units.empty());
}

// Enter's exact look-up of a code: products whose SKU equals it (ignoring
// case), and only when there is none, variations whose sub-SKU does, both in
// the search's scope.
TEST_P(VariationEntryFamily, FindsACodeAsASkuElseAsASubSkuInTheSearchsScope) {
    // Products 1 and 2 share a beginning, so "krk-1" must not also give KRK-12. The twins differ
    // only in case and must both be found by one code.
    add({{1, "Karak", "KRK-1", 1, {{"category_id", 5}}},
         {2, "Karak Large", "KRK-12", 1, {{"category_id", 5}}},
         {3, "Twin A", "TWIN", 1},
         {4, "Twin B", "twin", 1},
         {5, "Retired", "OLD", 1, {{"is_inactive", 1}}},
         {6, "Elsewhere", "FAR", 2},
         {7, "Tea", "T-7", 1},
         {8, "Not Sold", "NS", 1, {{"not_for_selling", 1}}}});
    addVariation(7, 71, "4006381333931");
    addVariation(7, 72, "AB-72");
    addVariation(7, 73, "krk-1"); // a SKU goes first
    // The next three variations belong to an inactive product, one at location 2 and one not for
    // selling; their codes must find nothing although the sub-SKUs are equal.
    addVariation(5, 51, "51");
    addVariation(6, 61, "61");
    addVariation(8, 81, "81");
    addVariation(3, 31, "DUP");
    addVariation(4, 41, "DUP");
    struct Case {
        const char* code;
        std::optional<long long> category;
        std::vector<long long> products;
        std::vector<long long> variations;
    };
    // "KRK-1" in category 6 passes through both steps: product 1 is in category 5, so no SKU
    // matches, and the sub-SKU krk-1 of variation 73 then fails as well, its product 7 not being
    // in category 6. The codes shared by two entries give both ids, in ascending order.
    const std::vector<Case> cases = {
        {"krk-1", std::nullopt, {1}, {}},
        {"KRK-1", 5, {1}, {}},
        {"KRK-1", 6, {}, {}},
        {"twin", std::nullopt, {3, 4}, {}},
        {"old", std::nullopt, {}, {}},
        {"far", std::nullopt, {}, {}},
        {"ns", std::nullopt, {}, {}},
        {"4006381333931", std::nullopt, {}, {71}},
        {"ab-72", std::nullopt, {}, {72}},
        {"ab-72", 5, {}, {}},
        {"51", std::nullopt, {}, {}},
        {"61", std::nullopt, {}, {}},
        {"81", std::nullopt, {}, {}},
        {"dup", std::nullopt, {}, {31, 41}},
        {"krk", std::nullopt, {}, {}},
        {"%", std::nullopt, {}, {}},
        {"T-7' OR '1'='1", std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        // Both lists are compared for each code, which also proves that a SKU match leaves the
        // variations empty: "krk-1" gives product 1 and not variation 73.
        const CodeMatch found = runTask(store().findByCode(c.category, c.code));
        EXPECT_EQ(found.productIds, c.products) << c.code;
        EXPECT_EQ(found.variationIds, c.variations) << c.code;
    }
    if (onSqlite())
        return;
    for (const auto& call : recorder().statements())
        EXPECT_EQ(call.sql.find("krk"), std::string::npos) << "the code is bound: " << call.sql;
}
