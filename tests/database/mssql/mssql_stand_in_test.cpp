// The stand-in is what the SQL Server stores are tested on: these tests pin
// that it runs the shipped schema, refuses what SQL Server would not take and
// answers errors in SQL Server's numbers and words.
#include "database/create_query.h"
#include "database/mssql/mssql_statements.h"
#include "database/mssql/mssql_values.h"
#include "database/schema/catalogue_columns.h"
#include "database/schema/contact_columns.h"
#include "mssql_schema_script.h"
#include "mssql_test.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Key = MSSQLSchemaScript::Key;
using Type = MSSQLSchemaScript::Type;

TEST(MSSQLSchema, ShipsTheTwentyTwoTablesWithTheirKeyKinds) {
    // Given keys come with the insert, Generated ones are numbered by the server, and None has no
    // key. The maps are compared whole, so a table added to the script or taken out of it has to
    // be changed here too.
    const std::map<std::string, Key> expected{{"auth_requirements", Key::Generated},
                                              {"auth_response", Key::Generated},
                                              {"brands", Key::Given},
                                              {"BusinessLocations", Key::Given},
                                              {"cash_drawer_history", Key::Generated},
                                              {"combo_variations", Key::Given},
                                              {"Contacts", Key::Given},
                                              {"expense_categories", Key::Given},
                                              {"LocationPriceGroup", Key::None},
                                              {"PaymentMethods", Key::Generated},
                                              {"payments", Key::Generated},
                                              {"product_locations", Key::Given},
                                              {"product_sell", Key::Generated},
                                              {"product_variations", Key::Given},
                                              {"products", Key::Given},
                                              {"sale_posts", Key::Given},
                                              {"sells", Key::Generated},
                                              {"tables", Key::Given},
                                              {"taxonomies", Key::Given},
                                              {"TypesOfService", Key::Given},
                                              {"units", Key::Given},
                                              {"waiters", Key::Given},
                                              {"warranties", Key::Generated}};
    // Keyed by name, so the order of the tables in the script does not matter.
    std::map<std::string, Key> shipped;
    for (const auto& t : MSSQLSchemaScript::shipped().tables())
        shipped[t.name] = t.key;
    EXPECT_EQ(shipped, expected);
}

// The server tables mirror the local ones column for column, so the two store
// families read the same records.
TEST(MSSQLSchema, ColumnsFollowTheLocalSchemaWithTheirValueKinds) {
    const auto& script = MSSQLSchemaScript::shipped();
    // A copy, so that the tables kept beside the main list can be added and go through the same
    // checks.
    std::vector<TableSchema> locals = CreateQuery::tables();
    locals.insert(locals.end(), CreateQuery::besideTables().begin(), CreateQuery::besideTables().end());
    for (const auto& local : locals) {
        // This table is local only; the server script has none by that name.
        if (local.name == "categories")
            continue;
        const auto* table = script.find(local.name);
        // Must be an ASSERT, as the pointer is used right below.
        ASSERT_NE(table, nullptr) << local.name;
        std::vector<std::string> localNames, serverNames;
        for (const auto& c : local.columns)
            localNames.push_back(c.name);
        // The server has one column more here, at the end. It is added to the local names because
        // the lists are compared in order.
        if (local.name == "product_sell")
            localNames.push_back("preparing_status");
        for (const auto& c : table->columns)
            serverNames.push_back(c.name);
        EXPECT_EQ(serverNames, localNames) << local.name;
        for (const auto& c : local.columns) {
            const auto* column = table->find(c.name);
            ASSERT_NE(column, nullptr);
            // The local schema has no type for times, so they are known by name: three names in
            // any table, and three more that count only for waiters.
            const bool dateTime = c.name == "created_at" || c.name == "updated_at" ||
                                  c.name == "deleted_at" ||
                                  (local.name == "waiters" &&
                                   (c.name == "available_at" || c.name == "paused_at" || c.name == "dob"));
            // The first word of the declaration: "INTEGER NOT NULL" gives "INTEGER". With no space
            // in it, find gives npos and the whole declaration is taken.
            const std::string kind = c.declaration.substr(0, c.declaration.find(' '));
            // Time columns are picked first, whatever their local kind. After that INTEGER and
            // REAL have their own types, and everything else becomes NVarChar.
            const Type expected = dateTime            ? Type::DateTime2
                                  : kind == "INTEGER" ? Type::BigInt
                                  : kind == "REAL"    ? Type::Float
                                                      : Type::NVarChar;
            EXPECT_EQ(column->type, expected) << local.name << "." << c.name;
            // The key column is NOT NULL on the server even where the local declaration does not
            // say so.
            EXPECT_EQ(column->notNull,
                      c.declaration.find("NOT NULL") != std::string::npos || c.name == table->keyColumn)
                << local.name << "." << c.name;
        }
    }
    // Pinned by itself: the loop above only follows the local declaration, so a change made on
    // both sides would pass it.
    EXPECT_EQ(script.find("PaymentMethods")->find("account_id")->type, Type::NVarChar);
}

// A sale's lines and payments are read by sell_id; the script adds those two
// indexes (and no other), each only where it is missing.
TEST(MSSQLSchema, ShipsTheLookupIndexesGuardedByName) {
    using Index = MSSQLSchemaScript::Index;
    // Compared as a list, so order counts as well as content. Variations get two indexes because
    // they are read by product id and by variation id.
    EXPECT_EQ(
        MSSQLSchemaScript::shipped().indexes(),
        (std::vector<Index>{{"IX_product_sell_sell_id", "product_sell", "sell_id"},
                            {"IX_payments_sell_id", "payments", "sell_id"},
                            {"IX_product_variations_product_id", "product_variations", "product_id"},
                            {"IX_product_variations_variation_id", "product_variations", "variation_id"}}));
}

// The parser throws as soon as it is built on a form it does not know; skipping the form would let
// the tests run on another schema than the server gets.
TEST(MSSQLSchema, ScriptFormsItDoesNotKnowAreRefused) {
    EXPECT_THROW(MSSQLSchemaScript("IF OBJECT_ID(N'dbo.t', N'U') IS NULL\nCREATE TABLE [dbo].[t] (\n"
                                   "    [id] INTEGER NOT NULL\n);\nGO\n"),
                 std::runtime_error);
    EXPECT_THROW(MSSQLSchemaScript("DROP TABLE x;"), std::runtime_error);
    // A table the parser takes, with a key and one plain column. The cases below add one batch to
    // it, so a refusal comes from that batch.
    const std::string table = "IF OBJECT_ID(N'dbo.t', N'U') IS NULL\nCREATE TABLE [dbo].[t] (\n"
                              "    [id] BIGINT NOT NULL CONSTRAINT [PK_t] PRIMARY KEY,\n"
                              "    [a] BIGINT NULL\n);\nGO\n";
    // The guarded name, the created name and the column are separate arguments, so that a case can
    // make just one of them disagree.
    auto index = [](const char* guarded, const char* made, const char* column) {
        return std::string("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'") + guarded +
               "' AND object_id = OBJECT_ID(N'dbo.t'))\nCREATE INDEX [" + made + "] ON [dbo].[t] ([" +
               column + "]);\nGO\n";
    };
    // All three agree: the one accepted form.
    EXPECT_EQ(MSSQLSchemaScript(table + index("IX_t_a", "IX_t_a", "a")).indexes().size(), 1u);
    // The guard looks for another name than the one created, so it would not stop a second run
    // from creating the index again.
    EXPECT_THROW(MSSQLSchemaScript(table + index("IX_other", "IX_t_a", "a")), std::runtime_error);
    // The table has no column b to index.
    EXPECT_THROW(MSSQLSchemaScript(table + index("IX_t_b", "IX_t_b", "b")), std::runtime_error);
    // Without a guard the script could not be run twice.
    EXPECT_THROW(MSSQLSchemaScript(table + "CREATE INDEX [IX_t_a] ON [dbo].[t] ([a]);\nGO\n"),
                 std::runtime_error);
    // A column added to a table made before: guarded by its own name, and
    // the same as the table's own column.
    auto addition = [](const char* guarded, const char* added, const char* type) {
        return std::string("IF COL_LENGTH(N'dbo.t', N'") + guarded +
               "') IS NULL\nALTER TABLE [dbo].[t] ADD [" + added + "] " + type + " NULL;\nGO\n";
    };
    // Column a is in the CREATE TABLE as well, so new and older databases end up alike.
    EXPECT_EQ(MSSQLSchemaScript(table + addition("a", "a", "BIGINT")).addedColumns(),
              (std::vector<MSSQLSchemaScript::AddedColumn>{{"t", "a"}}));
    // Refused in turn: a column the table's own definition lacks, a type other than the BIGINT
    // defined there, and a guard that asks for id while a is added.
    EXPECT_THROW(MSSQLSchemaScript(table + addition("b", "b", "BIGINT")), std::runtime_error);
    EXPECT_THROW(MSSQLSchemaScript(table + addition("a", "a", "FLOAT")), std::runtime_error);
    EXPECT_THROW(MSSQLSchemaScript(table + addition("id", "a", "BIGINT")), std::runtime_error);
}

// Run again on a database made before sale_posts had its stamp, the script
// adds the column, as the table's own.
TEST(MSSQLSchema, AddsTheSaleStampToASalePostsTableMadeBefore) {
    // The list holds this one entry, so any further added column has to be entered here.
    EXPECT_EQ(MSSQLSchemaScript::shipped().addedColumns(),
              (std::vector<MSSQLSchemaScript::AddedColumn>{{"sale_posts", "sale_stamp"}}));
}

class MSSQLStandInTest : public MSSQLTest {
protected:
    // A query without rows answers the empty text, which is not valid JSON, so it is turned into
    // an empty list before parsing.
    Rows run(const std::string& statement, const SqlArgs& args = {}) {
        const std::string text = runTask(connection().query(statement, args));
        return text.empty() ? Rows{} : Json::parse(text).get<Rows>();
    }
    // Runs a statement that must fail and hands back its error. If none comes, the test is marked
    // as failed and a blank error is returned; FAIL cannot be used here because it returns without
    // a value.
    MSSQLError failure(const std::string& statement, const SqlArgs& args = {}) {
        try {
            runTask(connection().statement(statement, args));
        } catch (const MSSQLError& e) {
            return e;
        }
        ADD_FAILURE() << "no error for " << statement;
        return MSSQLError("");
    }
};

TEST_F(MSSQLStandInTest, RefusesSqliteFormsLoudly) {
    const char* refused[] = {
        "SELECT * FROM sells ORDER BY id DESC LIMIT 1",
        "INSERT INTO brands (id) VALUES (1) RETURNING id",
        "INSERT OR REPLACE INTO brands (id) VALUES (1)",
        "REPLACE INTO brands (id) VALUES (1)",
        "INSERT INTO brands (id) VALUES (1) ON CONFLICT DO NOTHING",
        "SELECT name || 'x' FROM brands",
        "SELECT strftime('%Y', 'now')",
        "SELECT ifnull(name, '') FROM brands",
        "SELECT last_insert_rowid()",
        "SELECT * FROM brands WHERE id == 1",
        "SELECT `name` FROM brands",
        "SELECT * FROM brands WHERE id = TRUE",
        "SELECT * FROM brands WHERE name ISNULL",
        "SELECT * FROM brands WITH (NOLOCK)",
        "UPDATE brands SET name = 'قهوة'",
        "SELECT * FROM sells ORDER BY id OFFSET 5 ROWS",
        "SELECT id FROM (SELECT TOP 1 id FROM sells) AS s",
        "CREATE TABLE x (id INT)",
    };
    for (const char* statement : refused) {
        const MSSQLError e = failure(statement);
        EXPECT_EQ(std::string(e.what()).rfind("[stand-in]", 0), 0u) << statement << ": " << e.what();
    }
    // Each refused statement is recorded once, so the count equals the length of the list.
    EXPECT_EQ(standIn()->rejections().size(), std::size(refused));
    // A value count that does not match the placeholders is a store fault too.
    failure("SELECT * FROM brands WHERE id = ?");
    EXPECT_EQ(standIn()->rejections().size(), std::size(refused) + 1);
    // These refusals were provoked, so they are taken off the record.
    standIn()->clearRejections();
}

TEST_F(MSSQLStandInTest, RunsTheTsqlFormsTheStoresUse) {
    // Sells numbers its own rows, so these get the ids 1 to 3 and totals of 10, 20 and 30.
    for (int i = 1; i <= 3; ++i)
        sql("INSERT INTO sells (invoice_no, final_total) VALUES (?, ?)",
            {"W0000" + std::to_string(i), 10.0 * i});
    // The highest id is 3, which belongs to "W00003".
    EXPECT_EQ(run("SELECT TOP 1 invoice_no FROM sells ORDER BY id DESC").at(0)["invoice_no"], "W00003");
    EXPECT_EQ(run("SELECT TOP (2) id FROM [dbo].[sells] ORDER BY id DESC").size(), 2u);
    // This INSERT goes through query because OUTPUT makes it return a row. In the literal two
    // quotes stand for one, so the stored text is قهوة 'x'.
    const Rows inserted = run("INSERT INTO sells (invoice_no) OUTPUT INSERTED.id VALUES (N'قهوة ''x''')");
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0], (Json{{"id", 4}}));
    EXPECT_EQ(run("SELECT invoice_no FROM dbo.sells WHERE id = 4").at(0)["invoice_no"], "قهوة 'x'");
    // Whole amounts keep their fraction.
    EXPECT_EQ(runTask(connection().query("SELECT final_total FROM sells WHERE id = ?", {1})),
              R"([{"final_total":10.0}])");
}

TEST_F(MSSQLStandInTest, ComparesAndOrdersTextWithoutRegardToCase) {
    // The key is not generated here, so each insert counts the rows already there and adds one:
    // banana gets 1 and Apple 2.
    for (const char* name : {"banana", "Apple", "cherry", "قهوة"})
        sql("INSERT INTO expense_categories (id, name) VALUES ((SELECT COUNT(*) FROM expense_categories) + "
            "1, ?)",
            {name});
    Rows ordered = run("SELECT name FROM expense_categories ORDER BY name");
    std::vector<std::string> names;
    for (const auto& r : ordered)
        names.push_back(r["name"]);
    // Sorted by name and not by insertion, with the Arabic name after the Latin ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "banana", "cherry", "قهوة"}));
    // Matches "Apple": neither case nor blanks at the end count in an equality.
    EXPECT_EQ(run("SELECT id FROM expense_categories WHERE name = ?", {"APPLE  "}).size(), 1u);
    // The range takes Apple and banana.
    EXPECT_EQ(run("SELECT id FROM expense_categories WHERE name LIKE ?", {"[a-b]%"}).size(), 2u);
    // The underscore stands for exactly one character, so this finds cherry: "ch", then "err",
    // then "y".
    EXPECT_EQ(run("SELECT id FROM expense_categories WHERE name LIKE ?", {"%ERR_"}).size(), 1u);
    // Everything that does not begin with an a in either case, which leaves out only Apple.
    EXPECT_EQ(run("SELECT id FROM expense_categories WHERE name LIKE ?", {"[^a]%"}).size(), 3u);
}

TEST_F(MSSQLStandInTest, GetDateIsTheClocksLocalTimeAndDateTimesReadBackSpaced) {
    // The clock is fixed so that GETDATE() gives a known value; the 250000 microseconds read back
    // as ".250".
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000));
    Clock::setInstance(&clock);
    // One time comes from the server function and one is bound with a "T" in the middle; both must
    // read back with a blank there.
    sql("INSERT INTO brands (id, created_at, updated_at) VALUES (1, GETDATE(), ?)",
        {"2024-06-02T08:00:00.000"});
    EXPECT_EQ(runTask(connection().query("SELECT created_at, updated_at FROM brands")),
              R"([{"created_at":"2024-05-01 09:30:00.250","updated_at":"2024-06-02 08:00:00.000"}])");
}

// One row of each table a large fixture fills, as the stores hand them over.
std::vector<std::pair<const TableColumns*, Json>> catalogueRows() {
    // The values are picked where writing changes them: the texts "null" and "NULL" become NULL,
    // the variation's names become base64 while the product's Arabic text stays plain, and "12.50"
    // becomes a number. The links carry no id, so it has to be made from their parts: product 3
    // and variation 31 give 331.
    return {
        {&CatalogueColumns::products(), Json{{"id", 3},
                                             {"name", "Karak"},
                                             {"business_id", 1},
                                             {"expiry_period", "null"},
                                             {"weight", "NULL"},
                                             {"alert_quantity", 0.5},
                                             {"product_custom_field1", "كرك"},
                                             {"is_inactive", 0}}},
        {&CatalogueColumns::variations(), Json{{"product_id", 3},
                                               {"variation_id", 31},
                                               {"template_name", "Size"},
                                               {"variation_name", "كبير"},
                                               {"sub_sku", "K-L"},
                                               {"sp_inc_tax", "12.50"}}},
        {&CatalogueColumns::productLocations(), Json{{"product_id", 3}, {"location_id", 1}}},
        {&CatalogueColumns::comboVariations(),
         Json{{"product_id", 3}, {"variation_id", 31}, {"quantity", 2}, {"unit_id", 1}}},
        {&ContactColumns::contacts(),
         Json{{"id", 9}, {"type", "customer"}, {"name", "Aisha"}, {"mobile", "+974"}}},
    };
}

// The fixed order lets the rows from two databases be compared one by one.
Rows tableRows(MSSQLSession& session, const TableColumns& columns) {
    return session.query("SELECT * FROM " + columns.table() + " ORDER BY id", {});
}

// Fixtures fill the stand-in's file directly; what they leave must be what the
// stores' own INSERTs leave, or the stores would be measured on other data.
TEST_F(MSSQLStandInTest, WrittenRowsAreTheRowsTheStoresInsertsLeave) {
    // Both ways of writing stamp the time; with a running clock the two created_at values would
    // differ.
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 9, 30, 0, 250000));
    Clock::setInstance(&clock);
    for (const auto& [columns, map] : catalogueRows()) {
        // Both ways start from the same cells, so a difference can only come from how the rows are
        // written.
        const MssqlStatement insert =
            MssqlStatements::insert(columns->table(), MssqlStatements::cells(*columns, map));
        sql(insert.sql, insert.args);
    }
    MSSQLStandIn written(supportDir() + "/written.db");
    // writeRows calls this once with a sink, and each call of the sink writes one row.
    written.writeRows([](const MSSQLStandIn::RowSink& row) {
        for (const auto& [columns, map] : catalogueRows())
            row(columns->table(), MssqlStatements::cells(*columns, map));
    });
    auto session = written.open({});
    // The left side is read from the file filled directly, the right side from the fixture's own
    // database.
    for (const auto& [columns, map] : catalogueRows())
        EXPECT_EQ(tableRows(*session, *columns), sql("SELECT * FROM " + columns->table() + " ORDER BY id"))
            << columns->table();

    // Equal rows could still be wrong in the same way on both sides, so some values are checked
    // against fixed ones.
    const Json product = tableRows(*session, CatalogueColumns::products()).at(0);
    EXPECT_EQ(product["created_at"], "2024-05-01 09:30:00.250");
    EXPECT_TRUE(product["expiry_period"].is_null());
    EXPECT_TRUE(product["weight"].is_null());
    EXPECT_EQ(product["product_custom_field1"], "كرك");
    const Json variation = tableRows(*session, CatalogueColumns::variations()).at(0);
    EXPECT_EQ(variation["variation_name"], MSSQLValues::toBase64("كبير"));
    EXPECT_EQ(variation["sp_inc_tax"], 12.5);
    EXPECT_EQ(tableRows(*session, CatalogueColumns::comboVariations()).at(0)["id"], 331);
}

TEST_F(MSSQLStandInTest, AWrittenRowTheServerWouldRefuseThrowsAndKeepsNothing) {
    // One reason for each row: text in a number column, a word that is no time, a missing key, an
    // id where the server numbers the rows, an unknown table, and an array as a value.
    const std::pair<std::string, std::vector<MssqlCell>> refused[] = {
        {"brands", {{"id", 2}, {"business_id", "abc"}}},
        {"brands", {{"id", 2}, {"created_at", "yesterday"}}},
        {"brands", {{"name", "no id"}}},
        {"sells", {{"id", 5}, {"invoice_no", "W1"}}},
        {"nothing_here", {{"id", 1}}},
        {"brands", {{"id", 2}, {"name", Json::array()}}},
    };
    for (const auto& [table, cells] : refused) {
        EXPECT_THROW(standIn()->writeRows([&](const MSSQLStandIn::RowSink& row) {
            // A good row goes first, so there is something to undo when the second one throws.
            row("brands", {{"id", 1}, {"name", "first"}});
            row(table, cells);
        }),
                     std::runtime_error)
            << table << " " << cells.back().column;
        // The good row must be gone as well: writeRows keeps all its rows or none. It also lets
        // the next round write id 1 again.
        EXPECT_TRUE(sql("SELECT id FROM brands").empty()) << table << " " << cells.back().column;
    }
}

// A statement with its bound values, and the number and cleaned text the server would answer.
struct ErrorCase {
    const char* statement;
    SqlArgs args;
    long number;
    const char* message;
};

TEST_F(MSSQLStandInTest, AnswersErrorsInSqlServersNumbersAndWords) {
    // Gives the first case its duplicate, and the two updates WHERE id = 7 a row whose value has
    // to be converted.
    sql("INSERT INTO brands (id, name) VALUES (7, N'x')");
    const ErrorCase cases[] = {
        {"INSERT INTO brands (id, name) VALUES (?, ?)",
         {7, "again"},
         2627,
         "Violation of PRIMARY KEY constraint 'PK_brands'. Cannot insert duplicate key in object "
         "'dbo.brands'. "
         "The duplicate key value is (7)."},
        {"INSERT INTO auth_requirements (network_url, client_id, client_secret) VALUES (?, ?, ?)",
         {nullptr, "c", "s"},
         515,
         "Cannot insert the value NULL into column 'network_url', table 'pos.dbo.auth_requirements'; column "
         "does not "
         "allow nulls. INSERT fails."},
        {"INSERT INTO brands (name) VALUES (?)",
         {"no id"},
         515,
         "Cannot insert the value NULL into column 'id', table 'pos.dbo.brands'; column does not allow "
         "nulls. "
         "INSERT fails."},
        {"INSERT INTO sells (id, invoice_no) VALUES (?, ?)",
         {5, "W1"},
         544,
         "Cannot insert explicit value for identity column in table 'sells' when IDENTITY_INSERT is set to "
         "OFF."},
        {"UPDATE brands SET created_at = ? WHERE id = 7",
         {"yesterday"},
         241,
         "Conversion failed when converting date and/or time from character string."},
        {"UPDATE brands SET business_id = ? WHERE id = 7",
         {"abc"},
         8114,
         "Error converting data type nvarchar to bigint."},
        {"DELETE FROM nothing_here", {}, 208, "Invalid object name 'nothing_here'."},
        {"UPDATE brands SET nope = 1", {}, 207, "Invalid column name 'nope'."},
        {"DELETE FROM brands WHERE id IN ()", {}, 102, "Incorrect syntax near ')'."},
    };
    for (const auto& c : cases) {
        const MSSQLError e = failure(c.statement, c.args);
        EXPECT_EQ(e.nativeError(), c.number) << c.statement;
        EXPECT_EQ(std::string(e.what()), c.message) << c.statement;
        // The raw text keeps the driver's prefix while what() equals the plain message, so the
        // errors pass through the same cleaning as real ones.
        EXPECT_EQ(e.rawText().rfind(MSSQLStandIn::driverPrefix, 0), 0u) << e.rawText();
    }
}

TEST_F(MSSQLStandInTest, IdentityInsertTakesAGivenIdOnlyWhileOnAndWhereAllowed) {
    // All three statements travel in one text. The setting belongs to the session, so ON, INSERT
    // and OFF have to run on the same one.
    runTask(
        connection().statement("SET IDENTITY_INSERT warranties ON; INSERT INTO warranties (id, name) VALUES "
                               "(?, ?); SET IDENTITY_INSERT warranties OFF",
                               {40, "One year"}));
    // The numbering goes on from the given id: after 40 comes 41.
    runTask(connection().statement("INSERT INTO warranties (name) VALUES (?)", {"Two years"}));
    EXPECT_EQ(runTask(connection().query("SELECT id, name FROM warranties ORDER BY id")),
              R"([{"id":40,"name":"One year"},{"id":41,"name":"Two years"}])");
    // OFF again: an explicit id is refused.
    EXPECT_EQ(failure("INSERT INTO warranties (id, name) VALUES (?, ?)", {50, "x"}).nativeError(), 544);
    // Brands has no identity column, so there is nothing to switch on: 8106 instead of 544.
    EXPECT_EQ(failure("SET IDENTITY_INSERT brands ON").nativeError(), 8106);
    // From here the login lacks the permission, which the server reports as 1088 even for a table
    // that worked above.
    standIn()->setIdentityInsertAllowed(false);
    EXPECT_EQ(failure("SET IDENTITY_INSERT warranties ON").nativeError(), 1088);
}

TEST_F(MSSQLStandInTest, ApplicationLockIsHeldUntilTheTransactionEnds) {
    // The lock belongs to the transaction and is waited for at most 50 milliseconds, which keeps
    // the refused attempt below short.
    const char* lock =
        "DECLARE @r INT; EXEC @r = sp_getapplock @Resource = N'invoice', @LockMode = N'Exclusive', "
        "@LockOwner = N'Transaction', @LockTimeout = 50; SELECT @r AS result";
    auto first = standIn()->open({});
    auto second = standIn()->open({});
    first->begin();
    EXPECT_EQ(first->query(lock).at(0)["result"], 0);
    // Beginning a transaction takes no lock, so this works while the first session holds it.
    second->begin();
    EXPECT_EQ(second->query(lock).at(0)["result"], -1); // timed out
    first->commit();
    // The commit freed the lock, and the second session gets it within the transaction in which it
    // had timed out.
    EXPECT_EQ(second->query(lock).at(0)["result"], 0);
    second->rollback();
    // Outside a transaction the lock cannot be had.
    EXPECT_EQ(first->query(lock).at(0)["result"], -999);
}

} // namespace
