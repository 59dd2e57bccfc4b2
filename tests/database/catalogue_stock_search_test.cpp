/*
 * Fills the store under test with fourteen products at location 1 and one at location 2, then
 * compares the names getProductCards gives for a table of typed texts with the expected ones.
 * SetUp writes and the test reads through the same CatalogueStore reference, so one set of cases
 * serves SQLite and SQL Server. The selected location has to be set before the searches, because
 * it decides which products they may see.
 */
#include "database/catalogue_store.h"
#include "database/mssql/catalogue_mssql_store.h"
#include "database/sqlite/catalogue_sqlite_store.h"
#include "database/stores.h"
#include "store_choice_fixture.h"
#include "store_inputs.h"

#include <tuple>

namespace {

// Finding product cards by typed text in the store, on both families: the
// text is found as it stands (quotes and LIKE's own characters too), case
// folded beyond ASCII, only at the selected location, the first rows in
// product order.
class CatalogueStockSearchTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        // LIKE's own characters are placed so that a wildcard reading would show. "[1]" stands
        // only in the SKU MILK[1]; taken as a LIKE set it would match a plain 1 and bring in "Cola
        // 1" and "K-1" too.
        const std::vector<std::tuple<long long, std::string, std::string>> products{
            {1, "Karak Çay", "K-1"},   {2, "Sade ÇAY", "S_2"},      {3, "Kebab", "K3"},
            {4, "Tea 100%", "T%1"},    {5, "Milk", "MILK[1]"},      {6, "O'Brien Tea", "OB6"},
            {7, "Cola 1", "C7"},       {8, "Cola 2", "C8"},         {9, "Cola 3", "C9"},
            {10, "Cola 4", "C10"},     {11, "Cola 5", "C11"},       {12, "Cola 6", "C12"},
            {13, "Cola 7", "C13"},     {14, "Cola 8", "C14"}};
        for (const auto& [id, name, sku] : products)
            add(id, name, sku, 1);
        // Matches "cola" but is linked to location 2. The search without a limit must therefore
        // count 8 (products 7 to 14); a lost location filter would make it 9.
        add(20, "Diet cola", "DC", 2);
    }
    // ASSERT_EQ leaves only this helper, so after a failure SetUp goes on with the next product.
    void add(long long id, const std::string& name, const std::string& sku, long long location) {
        ASSERT_EQ(runTask(store().addProduct(StoreInputs::productMap({id, name, sku})))["status"], "success");
        ASSERT_EQ(runTask(store().addProductLocation(id, location))["status"], "success");
    }
    CatalogueStore& store() { return Stores::chosen<CatalogueStore>(m_local, m_server); }

    CatalogueSqliteStore m_local;
    CatalogueMSSQLStore m_server{MSSQLConnection::instance()};
};
INSTANTIATE_STORE_KINDS(CatalogueStockSearchTest);

TEST_P(CatalogueStockSearchTest, FindsNameOrSkuHoldingTheTextAsItStands) {
    const struct {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"çay", {"Karak Çay", "Sade ÇAY"}},
        {"ÇAY", {"Karak Çay", "Sade ÇAY"}},
        {"k-1", {"Karak Çay"}},
        {"%", {"Tea 100%"}},
        {"_", {"Sade ÇAY"}},
        {"[1]", {"Milk"}},
        {"o'b", {"O'Brien Tea"}},
        {"cola", {"Cola 1", "Cola 2", "Cola 3", "Cola 4", "Cola 5", "Cola 6"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> names;
        for (const ProductCardRow& row : runTask(store().getProductCards(6, c.text)))
            names.push_back(row.name);
        EXPECT_EQ(names, c.names);
    }
    const std::vector<ProductCardRow> karak = runTask(store().getProductCards(6, "karak"));
    ASSERT_EQ(karak.size(), 1u);
    EXPECT_EQ(karak[0].id, 1);
    EXPECT_EQ(karak[0].sku, "K-1");
    EXPECT_EQ(runTask(store().getProductCards(std::nullopt, "cola")).size(), 8u) << "no limit: every match";
    // Fourteen products are linked to the location, so the limit of 3 is what cuts the listing.
    EXPECT_EQ(runTask(store().getProductCards(3, "")).size(), 3u) << "no text: the listing";
}

} // namespace
