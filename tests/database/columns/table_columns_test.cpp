/*
 * Checks the column lists from which the stores build their statements: the names and their order
 * against the schema, the kind and source each column carries, and the row a list makes from a map
 * of values. No database is opened; everything is read from the lists and the schema definitions
 * in memory.
 */
#include "database/columns/catalogue_columns.h"
#include "database/columns/contact_columns.h"
#include "database/create_query.h"

#include <gtest/gtest.h>

namespace {
// Joins the column names with commas, so one comparison covers both the set and the order, and a
// failure prints the whole list.
std::string joined(const TableColumns& table) {
    std::string out;
    for (const ColumnSpec& c : table.columns())
        out += (out.empty() ? "" : ",") + c.name;
    return out;
}
} // namespace

TEST(TableColumnsTest, StoresWriteTheSchemaColumnsInStatementOrder) {
    EXPECT_EQ(
        joined(CatalogueColumns::variations()),
        "id,product_id,template_name,variation_name,variation_id,sub_sku,dpp_inc_tax,sp_inc_tax,created_at,"
        "updated_at");
    // The id column takes its value from the map's variation_id, not from a key named id.
    EXPECT_EQ(CatalogueColumns::variations().columns()[0].key, "variation_id");
    EXPECT_EQ(joined(CatalogueColumns::comboVariations()), "id,variation_id,quantity,unit_id,product_id");
    EXPECT_EQ(joined(CatalogueColumns::productLocations()), "id,product_id,location_id");

    // Products and contacts write the schema's columns in its order; contacts
    // leave out the three dates at the end.
    for (const auto& [table, spared] :
         {std::pair{&CatalogueColumns::products(), 0}, {&ContactColumns::contacts(), 3}}) {
        const auto& schema = CreateQuery::find(table->table())->columns;
        ASSERT_EQ(table->columns().size() + spared, schema.size()) << table->table();
        for (size_t i = 0; i < table->columns().size(); ++i)
            EXPECT_EQ(table->columns()[i].name, schema[i].name) << table->table();
    }
}

TEST(TableColumnsTest, ColumnsCarryTheirKindAndServerSideMarks) {
    const TableColumns& products = CatalogueColumns::products();
    EXPECT_EQ(products.find("weight")->kind, ColumnKind::Real);
    EXPECT_TRUE(products.find("weight")->nullText);
    EXPECT_TRUE(products.find("expiry_period")->nullText);
    EXPECT_EQ(products.find("kitchen_id")->kind, ColumnKind::Integer);
    EXPECT_EQ(products.find("name")->kind, ColumnKind::Text);
    EXPECT_EQ(products.find("created_at")->source, ColumnSource::CurrentTime);
    EXPECT_TRUE(CatalogueColumns::variations().find("variation_name")->base64OnServer);
    EXPECT_FALSE(CatalogueColumns::variations().find("sub_sku")->base64OnServer);

    // A wrong column or table name is refused when the list is built, before any statement could
    // use it.
    EXPECT_THROW(TableColumns("products", {{"no_such_column"}}), std::logic_error);
    EXPECT_THROW(TableColumns("no_such_table", {{"id"}}), std::logic_error);
}

TEST(TableColumnsTest, RowResolvesMapValuesTimesAndLinkIds) {
    const Json row = CatalogueColumns::comboVariations().row(
        Json{{"product_id", 7}, {"variation_id", 70}, {"quantity", 2}, {"extra", 1}}, "now");
    // The link id is the two ids written one after the other: 7 and 70 give 770. The missing
    // unit_id becomes null and the unknown key extra is dropped.
    EXPECT_EQ(row.dump(), R"({"id":770,"variation_id":70,"quantity":2,"unit_id":null,"product_id":7})");
    const Json variation =
        CatalogueColumns::variations().row(Json{{"variation_id", 5}, {"created_at", "old"}}, "now");
    EXPECT_EQ(variation["id"], 5);
    // The time handed to row() wins over the map's own created_at.
    EXPECT_EQ(variation["created_at"], "now");
}
