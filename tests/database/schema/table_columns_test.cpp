/*
 * Checks the column descriptions the stores write their rows by, first against the local schema
 * and then by building rows from them. A column table is compared by the names, keys, kinds and
 * marks it carries; a row is made by handing it a map or a record together with the time to stamp.
 * Expected rows are mostly compared as dumped text, so a change in column order fails as surely as
 * a wrong value. No database is opened: the schema is looked up through CreateQuery.
 */
#include "database/create_query.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/contact_columns.h"
#include "database/schema/reference_columns.h"

#include <gtest/gtest.h>

namespace {
// The comma goes in once there is text before it, so a single column gives just its name.
// Comparing the joined text catches a column out of place as well as a missing one.
std::string joined(const TableColumns& table) {
    std::string out;
    for (const ColumnDescription& c : table.columns())
        out += (out.empty() ? "" : ",") + c.name;
    return out;
}
} // namespace

TEST(TableColumnsTest, StoresWriteTheSchemaColumnsInStatementOrder) {
    EXPECT_EQ(
        joined(CatalogueColumns::variations()),
        "id,product_id,template_name,variation_name,variation_id,sub_sku,dpp_inc_tax,sp_inc_tax,created_at,"
        "updated_at");
    // The id column is filled from the map's variation_id, not from an id in the map: variation_id
    // 5 gives a row whose id is 5, as the row test below shows.
    EXPECT_EQ(CatalogueColumns::variations().columns()[0].key, "variation_id");
    EXPECT_EQ(joined(CatalogueColumns::comboVariations()), "id,variation_id,quantity,unit_id,product_id");
    EXPECT_EQ(joined(CatalogueColumns::productLocations()), "id,product_id,location_id");

    // Products and contacts write the schema's columns in its order; contacts
    // leave out the three dates at the end.
    for (const auto& [table, spared] :
         {std::pair{&CatalogueColumns::products(), 0}, {&ContactColumns::contacts(), 3}}) {
        const auto& schema = CreateQuery::find(table->table())->columns;
        // The sizes must agree before the loop, which indexes the schema by the table's own count.
        // With contacts the last three schema columns are never reached, so a column added to the
        // schema fails here until the column table or the spared count follows.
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

    // A column or table the schema lacks is refused while the description is being built, before
    // any statement could use the wrong name.
    EXPECT_THROW(TableColumns("products", {{"no_such_column"}}), std::logic_error);
    EXPECT_THROW(TableColumns("no_such_table", {{"id"}}), std::logic_error);
}

TEST(TableColumnsTest, RowResolvesMapValuesTimesAndLinkIds) {
    // The map has no id, yet the row gets one, 770 here for product 7 and variation 70. A column
    // the map lacks (unit_id) becomes null, and a key that is no column (extra) is dropped.
    const Json row = CatalogueColumns::comboVariations().row(
        Json{{"product_id", 7}, {"variation_id", 70}, {"quantity", 2}, {"extra", 1}}, "now");
    EXPECT_EQ(row.dump(), R"({"id":770,"variation_id":70,"quantity":2,"unit_id":null,"product_id":7})");
    const Json variation =
        CatalogueColumns::variations().row(Json{{"variation_id", 5}, {"created_at", "old"}}, "now");
    EXPECT_EQ(variation["id"], 5);
    // The time handed in wins over a created_at the map brings along.
    EXPECT_EQ(variation["created_at"], "now");
}

TEST(TableColumnsTest, ReferenceTablesMarkOnlyTheirEncodedNames) {
    // Built against the local schema: a column name it lacks would throw here.
    const std::vector<std::pair<const TableColumns*, std::string>> cases = {
        {&ReferenceColumns::waiters().columns.columns(), ""},
        {&ReferenceColumns::businessLocations().columns.columns(), "name"},
        {&ReferenceColumns::paymentMethods().columns.columns(), ""},
        {&ReferenceColumns::expenseCategories().columns.columns(), ""},
        {&ReferenceColumns::tables().columns.columns(), ""},
        {&ReferenceColumns::typesOfService().columns.columns(), "name"},
        {&ReferenceColumns::taxonomies().columns.columns(), "name"},
        {&ReferenceColumns::units().columns.columns(), ""},
        {&ReferenceColumns::brands().columns.columns(), ""},
        {&ReferenceColumns::warranties().columns.columns(), ""},
        {&ReferenceColumns::locationPriceGroups().columns.columns(), ""},
    };
    for (const auto& [table, encoded] : cases) {
        // Marked names are run together without a separator: an empty expectation means no column
        // is marked, and a second mark beside "name" would fail the comparison.
        std::string marked;
        for (const ColumnDescription& c : table->columns())
            if (c.base64OnServer)
                marked += c.name;
        EXPECT_EQ(marked, encoded) << table->table();
    }
    EXPECT_EQ(ReferenceColumns::typesOfService().columns.columns().find("packing_charge")->kind,
              ColumnKind::Real);
}

TEST(TableColumnsTest, RecordRowsReadMembersStampEachColumnAndLeaveThePinOut) {
    WaiterModel waiter;
    waiter.id = 5;
    // The pin is set on purpose: a null in the row then shows that the member was left out, not
    // that it was empty.
    waiter.serviceStaffPin = "4321";
    waiter.allowLogin = true;
    const auto& waiters = ReferenceColumns::waiters().columns;
    EXPECT_EQ(waiters.columns().find("service_staff_pin")->source, ColumnSource::Null);
    const Json row = waiters.row(waiter, [] { return Json("now"); });
    // The row holds every described column, set or not, so a column added to the waiters changes
    // this count.
    EXPECT_EQ(row.size(), 46u);
    EXPECT_EQ(row["id"], 5);
    EXPECT_EQ(row["allow_login"], 1);
    EXPECT_TRUE(row["service_staff_pin"].is_null());
    EXPECT_TRUE(row["paused_at"].is_null());

    BrandModel brand;
    brand.id = 3;
    brand.name = "Acme";
    // The counter stands in for the clock: created_at gets 1 and updated_at 2, while one reading
    // shared by both would give 1 twice.
    int readings = 0;
    const Json brandRow =
        ReferenceColumns::brands().columns.row(brand, [&readings] { return Json(++readings); });
    EXPECT_EQ(
        brandRow.dump(),
        R"({"id":3,"business_id":0,"name":"Acme","description":null,"created_by":0,"created_at":1,"updated_at":2})")
        << "each stamped column reads the clock itself";
}
