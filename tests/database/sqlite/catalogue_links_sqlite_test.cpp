/*
 * Covers the local tables that tie products to locations, combos and variations. Location and
 * combo links get an id made by writing the product id and the other id one after the other, so
 * the tests look at the joined value, at pairs that give the same value and at values too large to
 * hold. Variations are stored under their own id and looked up by one filter at a time. all()
 * reads a table past the stores, to show what was really written.
 */
#include "database/database_helper.h"
#include "database/schema/link_id.h"
#include "database/sql_error.h"
#include "database/sqlite/combo_variation_sqlite.h"
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "pos_test.h"

#include <algorithm>

class CatalogueLinksSqliteTest : public PosTest {
protected:
    Rows all(const char* table) {
        return runTask([](std::string table) -> QCoro::Task<Rows> {
            Database* db = co_await DatabaseHelper::instance().database();
            co_return co_await db->query(std::move(table), std::vector<std::string>(), std::string(),
                                         SqlArgs(), "id");
        }(table));
    }

    ComboVariationSqlite m_combos;
    ProductLocationSqlite m_links;
    VariationSqlite m_variations;
};

TEST_F(CatalogueLinksSqliteTest, LinkIdsRunTheDigitsOfBothIdsTogether) {
    // The product id comes first: 12 and 3 give 123, and product 12 with variation 345 gives
    // 12345.
    EXPECT_EQ(runTask(m_links.insertProductLocation(12, 3)), 123);
    Json combo = {{"variation_id", 345}, {"quantity", 2}, {"unit_id", 1}, {"product_id", 12}};
    EXPECT_EQ(runTask(m_combos.insertComboVariation(combo)), 12345);

    EXPECT_EQ(all("product_locations")[0].dump(), R"({"id":123,"product_id":12,"location_id":3})");
    EXPECT_EQ(runTask(m_combos.getComboVariations())[0].dump(),
              R"({"id":12345,"variation_id":345,"quantity":2,"unit_id":1,"product_id":12})");
}

TEST_F(CatalogueLinksSqliteTest, CollidingLinkIdsAreRefusedAsKeyViolations) {
    // Product 1 with 23 and product 12 with 3 both join to 123, so the second link of each kind
    // meets a key already in use.
    runTask(m_links.insertProductLocation(1, 23));
    Json first = {{"variation_id", 23}, {"quantity", 1}, {"unit_id", 1}, {"product_id", 1}};
    runTask(m_combos.insertComboVariation(first));

    LogCapture log;
    Json colliding = {{"variation_id", 3}, {"quantity", 5}, {"unit_id", 1}, {"product_id", 12}};
    const std::function<void()> seconds[] = {
        [this] { runTask(m_links.insertProductLocation(12, 3)); },
        [&, this] { runTask(m_combos.insertComboVariation(colliding)); },
    };
    for (const auto& second : seconds) {
        try {
            second();
            // ADD_FAILURE() lets the loop go on, so the combo link is tried even if the location
            // link was wrongly stored.
            ADD_FAILURE() << "the colliding link was stored";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.isConstraint());
            EXPECT_TRUE(e.isKeyViolation()) << e.what();
        }
    }
    EXPECT_TRUE(log.contains("❌ Error while inserting product location: "));
    EXPECT_TRUE(log.contains("❌ Error while inserting combo variation: "));
    // The first links are kept as they were.
    EXPECT_EQ(all("product_locations")[0]["product_id"], 1);
    // The refused link had quantity 5, so a replaced row would show here.
    EXPECT_EQ(all("combo_variations")[0]["quantity"], 1);
}

TEST_F(CatalogueLinksSqliteTest, IdsWhoseDigitsOverflowAreRefusedWithoutWriting) {
    // 9223372036854775807 is the largest value a long long holds. The same product with 7 just
    // reaches it, and with 8 it is one too many.
    EXPECT_EQ(LinkId::join(922337203685477580LL, 7), 9223372036854775807LL);
    const struct {
        long long product;
        long long other;
    } refused[] = {
        {922337203685477580LL, 8}, {9223372036854775807LL, 1}, {1, 9223372036854775807LL}, {-1, 5}, {5, -1}};
    // Besides joins that are too long, a negative id on either side is refused.
    for (const auto& r : refused)
        EXPECT_THROW(LinkId::join(r.product, r.other), LinkIdError) << r.product << " " << r.other;

    // From here the same rule is checked through the stores: the error is a LinkIdError and not an
    // SqlError, and both tables must stay empty.
    EXPECT_THROW(runTask(m_links.insertProductLocation(9223372036854775807LL, 12)), LinkIdError);
    Json huge = {{"variation_id", 999}, {"quantity", 1}, {"unit_id", 1}, {"product_id", 9999999999999999LL}};
    EXPECT_THROW(runTask(m_combos.insertComboVariation(huge)), LinkIdError);
    // An id given as text is refused, not converted, even though its digits would fit.
    Json textIds = {{"variation_id", "9"}, {"product_id", 1}};
    EXPECT_THROW(runTask(m_combos.insertComboVariation(textIds)), LinkIdError);
    // The largest unsigned 64-bit value does not fit a signed one; it must be refused and not wrap
    // round to a negative id.
    Json unsignedHuge = {{"variation_id", 1}, {"product_id", 18446744073709551615ULL}};
    EXPECT_THROW(runTask(m_combos.insertComboVariation(unsignedHuge)), LinkIdError);
    EXPECT_TRUE(all("product_locations").empty());
    EXPECT_TRUE(all("combo_variations").empty());
}

TEST_F(CatalogueLinksSqliteTest, ProductLocationsListingStopsAtTwentyFive) {
    // Products 1 to 30 at location 1 give the ids 11, 21 and so on to 301, which are all
    // different, so no insert collides.
    for (int product = 1; product <= 30; ++product)
        runTask(m_links.insertProductLocation(product, 1));
    EXPECT_EQ(runTask(m_links.getProductLocations()).size(), 25u);
    EXPECT_EQ(all("product_locations").size(), 30u);
}

TEST_F(CatalogueLinksSqliteTest, VariationsAreFoundByProductThenVariationThenSubSku) {
    FakeClock clock(DateTime::fromLocal(2024, 2, 3, 4, 5, 6));
    Clock::setInstance(&clock);
    const struct {
        long long product;
        long long variation;
        const char* subSku;
        const char* name;
    } rows[] = {
        {1, 11, "A-1", "صغير"}, {1, 12, "A-2", "Large"}, {2, 21, "", "Only"}, {3, 31, "a-1", "Lower"}};
    for (const auto& r : rows) {
        // The dates given here are not the ones stored: created_at is later expected to be the
        // fake clock's time.
        Json v = {{"product_id", r.product},  {"template_name", "Size"},    {"variation_id", r.variation},
                  {"variation_name", r.name}, {"sub_sku", r.subSku},        {"dpp_inc_tax", "1.50"},
                  {"sp_inc_tax", "null"},     {"created_at", "2020-01-01"}, {"updated_at", "2020-01-01"}};
        EXPECT_EQ(runTask(m_variations.insertVariation(v)), r.variation);
    }
    const auto ids = [](const Rows& found) {
        std::vector<long long> out;
        for (const Row& r : found)
            out.push_back(r["id"].get<long long>());
        return out;
    };
    using Ids = std::vector<long long>;
    EXPECT_EQ(ids(runTask(m_variations.getVariations(1))), (Ids{11, 12}));
    // Variation 11 and sub-SKU A-2 belong to product 1, yet product 2 is answered: the later
    // filters are ignored once a product is given, not combined with it.
    EXPECT_EQ(ids(runTask(m_variations.getVariations(2, 11, std::string("A-2")))), (Ids{21}));
    EXPECT_EQ(ids(runTask(m_variations.getVariations(std::nullopt, 12, std::string("A-1")))), (Ids{12}));
    // The sub-SKU as written: a code in other letters' case is another code.
    EXPECT_EQ(ids(runTask(m_variations.getVariations(std::nullopt, std::nullopt, std::string("A-1")))),
              (Ids{11}));
    EXPECT_EQ(ids(runTask(m_variations.getVariations(std::nullopt, std::nullopt, std::string("a-1")))),
              (Ids{31}));
    EXPECT_TRUE(runTask(m_variations.getVariations(std::nullopt, std::nullopt, std::string("A-3"))).empty());
    // An empty sub-SKU is a filter of its own and finds the row stored with one. No filter at all,
    // as below, gives no rows and not the whole table.
    EXPECT_EQ(ids(runTask(m_variations.getVariations(std::nullopt, std::nullopt, std::string("")))),
              (Ids{21}));
    EXPECT_TRUE(runTask(m_variations.getVariations()).empty());
    // All rows of several products in one read; a product without rows gives none.
    Ids many = ids(runTask(m_variations.getVariationsOf({2, 9, 1})));
    // Sorted first, so the check does not depend on the order in which the products' rows come.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (Ids{11, 12, 21}));
    EXPECT_TRUE(runTask(m_variations.getVariationsOf({})).empty());

    const Row stored = runTask(m_variations.getVariations(std::nullopt, 11))[0];
    EXPECT_EQ(stored["variation_name"], "صغير");
    // The text "1.50" was stored as a number, while "null" cannot be read as one and stays text.
    EXPECT_EQ(stored["dpp_inc_tax"], 1.5);
    EXPECT_EQ(stored["sp_inc_tax"], "null"); // kept as the text it was given
    EXPECT_EQ(stored["created_at"], "2024-02-03T04:05:06.000");

    // Variation 11 already belongs to product 1. The variation id alone is the key, so another
    // product cannot use it again.
    Json again = {{"product_id", 3}, {"variation_id", 11}};
    EXPECT_THROW(runTask(m_variations.insertVariation(again)), SqlError);
}
