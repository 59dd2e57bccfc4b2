#include "database/catalogue_store.h"
#include "database/mssql/catalogue_mssql_store.h"
#include "database/sql_error.h"
#include "database/sqlite/catalogue_sqlite_store.h"
#include "database/stores.h"
#include "store_choice_fixture.h"
#include "store_inputs.h"

namespace {

// Both catalogues through the one face the product controller uses.
class CatalogueStoreTest : public StoreChoiceTest {
protected:
    void SetUp() override {
        StoreChoiceTest::SetUp();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    CatalogueStore& store() { return Stores::chosen<CatalogueStore>(m_local, m_server); }

    CatalogueSqliteStore m_local;
    CatalogueMSSQLStore m_server{MSSQLConnection::instance()};
};
INSTANTIATE_STORE_KINDS(CatalogueStoreTest);

TEST_P(CatalogueStoreTest, WritesAnswerStatusMapsAndReadsAnswerRows) {
    const Json product = StoreInputs::productMap({5, "Tea", "T5"});
    EXPECT_EQ(runTask(store().addProduct(product))["status"], "success");
    EXPECT_EQ(runTask(store().addProductLocation(5, 1))["status"], "success");
    const Rows products = runTask(store().getProducts(std::nullopt, std::nullopt));
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0]["name"], "Tea");
    EXPECT_EQ(runTask(store().searchProducts(std::nullopt, std::nullopt, "t5")).size(), 1u);
    const Rows links = runTask(store().getProductLocations());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["product_id"], 5);
    EXPECT_EQ(links[0]["location_id"], 1);

    // A product id that is taken: the local store throws, SQL Server answers its error map.
    if (onSqlServer()) {
        EXPECT_EQ(runTask(store().addProduct(product))["status"], "error");
    } else {
        EXPECT_THROW(runTask(store().addProduct(product)), SqlError);
    }
}

// Each store names the pair holding a link id: SQL Server words a taken id
// as any other refusal, so only the row holding it tells a collision.
TEST_P(CatalogueStoreTest, EachStoreNamesThePairHoldingALinkId) {
    ASSERT_EQ(runTask(store().addProductLocation(1, 23))["status"], "success");
    // 12 and 3 join to the same id, 123.
    if (onSqlServer())
        EXPECT_EQ(runTask(store().addProductLocation(12, 3))["status"], "error");
    else
        EXPECT_THROW(runTask(store().addProductLocation(12, 3)), SqlError);
    EXPECT_EQ(runTask(store().linkHolder(CatalogueLink::ProductLocation, 12, 3)), std::make_pair(1LL, 23LL));
    EXPECT_FALSE(runTask(store().linkHolder(CatalogueLink::ComboVariation, 1, 23)).has_value())
        << "another link table";
    EXPECT_FALSE(runTask(store().linkHolder(CatalogueLink::ProductLocation, 1, 24)).has_value()) << "a free id";
}

} // namespace
