/*
 * Exercises opening the SQLite database file and working through the handle it yields. The tests
 * cover creating the schema, upgrading older files, sharing one opening between callers, file
 * permissions, damaged files, transactions, bound values and the delete service. Most follow one
 * path: prepare or alter the file, call open(), then look inside through a coroutine that runs on
 * the connection. Tests that change the file directly first close the helper's handles, since an
 * open handle would be reused and the opening steps would not run again.
 */
#include "controller/sell_controller.h"
#include "database/create_query.h"
#include "database/database_helper.h"
#include "database/schema/code_queries.h"
#include "database/sql_error.h"
#include "database/sqlite/cash_drawer_sqlite.h"
#include "database/sqlite/product_search_index.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/sell_sqlite.h"
#include "database/sqlite_service.h"
#include "helpers/app_paths.h"
#include "helpers/settings.h"
#include "pos_test.h"
#include "sell_store_cases.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <sqlite3.h>

namespace {
// One table of the schema as text. The column string must match what describe() builds, character
// for character, including the order of constraints.
struct ExpectedTable {
    const char* name;
    const char* columns; // "name TYPE CONSTRAINT, ..." in order
};

// The tables a new file must have, in creation order.
const ExpectedTable kExpected[] = {
    {"auth_requirements", "id INTEGER PRIMARY KEY AUTOINCREMENT, network_url TEXT NOT NULL, client_id TEXT "
                          "NOT NULL, client_secret TEXT NOT NULL"},
    {"auth_response", "id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL, password TEXT NOT NULL, "
                      "token TEXT NOT NULL"},
    {"brands", "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, name TEXT, description TEXT, "
               "created_by INTEGER, created_at TEXT, updated_at TEXT, deleted_at TEXT"},
    {"BusinessLocations",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, location_id TEXT, name TEXT, landmark TEXT, "
     "country TEXT, state TEXT, city TEXT, zip_code TEXT, invoice_scheme_id INTEGER, sale_invoice_scheme_id "
     "INTEGER, invoice_layout_id INTEGER, sale_invoice_layout_id INTEGER, selling_price_group_id INTEGER, "
     "print_receipt_on_invoice INTEGER, receipt_printer_type TEXT, printer_id INTEGER, mobile TEXT, "
     "alternate_number TEXT, email TEXT, website TEXT, featured_products TEXT, is_active INTEGER, "
     "custom_field1 TEXT, custom_field2 TEXT, custom_field3 TEXT, custom_field4 TEXT, accounting_default_map "
     "TEXT, deleted_at TEXT, created_at TEXT, updated_at TEXT"},
    {"categories",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, name TEXT, parent_id INTEGER, category_type "
     "TEXT, created_by INTEGER, created_at TEXT, updated_at TEXT, deleted_at TEXT"},
    {"combo_variations", "id INTEGER PRIMARY KEY AUTOINCREMENT, variation_id INTEGER, quantity INTEGER, "
                         "unit_id INTEGER, product_id INTEGER"},
    {"contacts",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, type TEXT, contact_type TEXT, "
     "supplier_business_name TEXT, name TEXT, prefix TEXT, first_name TEXT, middle_name TEXT, last_name "
     "TEXT, email TEXT, contact_id TEXT, contact_status TEXT, tax_number TEXT, city TEXT, state TEXT, "
     "country TEXT, address_line_1 TEXT, address_line_2 TEXT, zip_code TEXT, dob TEXT, mobile TEXT, landline "
     "TEXT, alternate_number TEXT, pay_term_number INTEGER, pay_term_type TEXT, credit_limit REAL, "
     "created_by INTEGER, balance REAL, total_rp INTEGER, total_rp_used INTEGER, total_rp_expired INTEGER, "
     "is_default INTEGER, shipping_address TEXT, shipping_custom_field_details TEXT, is_export INTEGER, "
     "export_custom_field_1 TEXT, export_custom_field_2 TEXT, export_custom_field_3 TEXT, "
     "export_custom_field_4 TEXT, export_custom_field_5 TEXT, export_custom_field_6 TEXT, position TEXT, "
     "customer_group_id INTEGER, custom_field1 TEXT, custom_field2 TEXT, custom_field3 TEXT, custom_field4 "
     "TEXT, custom_field5 TEXT, custom_field6 TEXT, custom_field7 TEXT, custom_field8 TEXT, custom_field9 "
     "TEXT, custom_field10 TEXT, deleted_at TEXT, created_at TEXT, updated_at TEXT"},
    {"expense_categories", "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, code TEXT"},
    {"LocationPriceGroup", "service_id INTEGER, location_id INTEGER, price INTEGER"},
    {"PaymentMethods", "id INTEGER PRIMARY KEY AUTOINCREMENT, business_location_id INTEGER, name TEXT, label "
                       "TEXT, account_id TEXT"},
    {"payments",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, sell_id INTEGER, account_id INTEGER, amount REAL, method TEXT"},
    {"product_locations", "id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER, location_id INTEGER"},
    {"product_sell", "id INTEGER PRIMARY KEY AUTOINCREMENT, sell_id INTEGER, product_id INTEGER, "
                     "product_type TEXT, product_unit_id INTEGER, quantity REAL, sub_unit_id INTEGER, tax_id "
                     "TEXT, unit_price REAL, unit_price_inc_tax REAL, variation_id INTEGER, discount_amount "
                     "REAL, discount_type TEXT, line_discount_amount REAL, line_discount_type TEXT, "
                     "enable_stock INTEGER, item_tax REAL, description TEXT"},
    {"product_variations", "id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER, template_name TEXT, "
                           "variation_id INTEGER, variation_name TEXT, sub_sku TEXT, dpp_inc_tax REAL, "
                           "sp_inc_tax REAL, created_at TEXT, updated_at TEXT"},
    {"products",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, business_id INTEGER, type TEXT, secondary_unit_id "
     "INTEGER, enable_stock INTEGER, alert_quantity REAL, sku TEXT, barcode_type TEXT, expiry_period REAL, "
     "expiry_period_type TEXT, enable_sr_no INTEGER, weight REAL, product_custom_field1 TEXT, "
     "product_custom_field2 TEXT, product_custom_field3 TEXT, product_custom_field4 TEXT, "
     "product_custom_field5 TEXT, image TEXT, product_description TEXT, kitchen_id INTEGER, created_by "
     "INTEGER, preparation_time_in_minutes INTEGER, warranty_id INTEGER, is_inactive INTEGER, "
     "not_for_selling INTEGER, image_url TEXT, brand_id INTEGER, unit_id INTEGER, category_id INTEGER, "
     "created_at TEXT, updated_at TEXT"},
    {"sells", "id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_no TEXT, contact_id INTEGER, discount_amount "
              "REAL, discount_type TEXT, final_total REAL, is_quotation INTEGER, is_suspend INTEGER, "
              "location_id INTEGER, res_waiter_id INTEGER, status TEXT, tax_rate_id INTEGER, "
              "types_of_service_id INTEGER, is_sync INTEGER, online_sale_id INTEGER, shipping_charge REAL, "
              "packing_charge REAL, res_table_id INTEGER, deleted_at TEXT, created_at TEXT, updated_at TEXT"},
    {"tables", "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, location_id INTEGER, name TEXT, "
               "description TEXT, created_by INTEGER, deleted_at TEXT, created_at TEXT, updated_at TEXT"},
    {"taxonomies", "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, business_id INTEGER, short_code TEXT, "
                   "parent_id INTEGER, created_by INTEGER, category_type TEXT, description TEXT, slug TEXT, "
                   "deleted_at TEXT, created_at TEXT, updated_at TEXT"},
    {"TypesOfService",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, description TEXT, business_id INTEGER, packing_charge "
     "REAL, packing_charge_type TEXT, enable_custom_fields INTEGER, created_at TEXT, updated_at TEXT"},
    {"units", "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, actual_name TEXT, short_name TEXT, "
              "allow_decimal INTEGER, base_unit_id INTEGER, base_unit_multiplier REAL, created_by INTEGER, "
              "created_at TEXT, updated_at TEXT, deleted_at TEXT"},
    {"waiters",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, user_type TEXT, surname TEXT, first_name TEXT, last_name TEXT, "
     "username TEXT, email TEXT, language TEXT, contact_no TEXT, address TEXT, business_id INTEGER, "
     "available_at TEXT, paused_at TEXT, max_sales_discount_percent REAL, allow_login INTEGER, status TEXT, "
     "is_enable_service_staff_pin INTEGER, service_staff_pin TEXT, crm_contact_id INTEGER, is_cmmsn_agnt "
     "INTEGER, cmmsn_percent REAL, selected_contacts INTEGER, dob TEXT, gender TEXT, marital_status TEXT, "
     "blood_group TEXT, contact_number TEXT, alt_number TEXT, family_number TEXT, fb_link TEXT, twitter_link "
     "TEXT, social_media_1 TEXT, social_media_2 TEXT, permanent_address TEXT, current_address TEXT, "
     "guardian_name TEXT, custom_field_1 TEXT, custom_field_2 TEXT, custom_field_3 TEXT, custom_field_4 "
     "TEXT, bank_details TEXT, id_proof_name TEXT, id_proof_number TEXT, deleted_at TEXT, created_at TEXT, "
     "updated_at TEXT"},
    {"cash_drawer_history",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL, reason TEXT, opening_date TEXT NOT NULL, "
     "opening_time TEXT NOT NULL, created_at TEXT DEFAULT CURRENT_TIMESTAMP"},
    {"warranties",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, business_id INTEGER, name TEXT, description TEXT, duration "
     "INTEGER, duration_type TEXT, duration_display TEXT, created_at TEXT, updated_at TEXT"},
};

// Reads the columns of a table back from the file as "name TYPE[ NOT NULL]...".
std::string describe(SqliteConnection& c, const std::string& table) {
    // The constraints are appended in a fixed order, key, NOT NULL, then DEFAULT, which is the
    // order the expected texts are written in.
    std::string out;
    for (const auto& col :
         c.rawQuery("PRAGMA table_info(" + SqliteConnection::quoteIdentifier(table) + ")")) {
        if (!out.empty())
            out += ", ";
        out += col["name"].get<std::string>() + " " + col["type"].get<std::string>();
        // table_info tells that a column is the key but not whether it is AUTOINCREMENT, so both
        // forms read the same here. A hand-made "id INTEGER PRIMARY KEY" is therefore also
        // described with AUTOINCREMENT.
        if (col["pk"].get<long long>() == 1)
            out += " PRIMARY KEY AUTOINCREMENT";
        if (col["notnull"].get<long long>() == 1)
            out += " NOT NULL";
        // dflt_value is the default's expression as text, such as CURRENT_TIMESTAMP or 0, and null
        // when the column has no default.
        if (!col["dflt_value"].is_null())
            out += " DEFAULT " + col["dflt_value"].get<std::string>();
    }
    return out;
}
} // namespace

class DatabaseHelperTest : public PosTest {
protected:
    // Waits for the opening to finish and passes its exception on, so a test can expect an
    // SqlError straight from this call.
    Database* open() { return runTask(DatabaseHelper::instance().database()); }
    // Tests use this path to prepare, damage or inspect the file without going through the helper.
    std::string dbFile() const { return supportDir() + "/quorbel_pos.db"; }
};

TEST_F(DatabaseHelperTest, ANewFileGetsTheWholeSchemaAtVersionOne) {
    // Must stand before open(), as the line about creating tables is logged during the opening.
    LogCapture log;
    Database* db = open();
    EXPECT_TRUE(log.contains("DatabaseHelper: Creating tables..."));
    // The handle is a parameter because a coroutine copies its parameters into its own frame,
    // while captures stay behind in the lambda object.
    runTask([](Database* db) -> QCoro::Task<void> {
        co_await db->run([](SqliteConnection& c) {
            // The product search index's tables and the sale posts' table
            // stand beside the schema's.
            const Rows tables = c.rawQuery("SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                                           "LIKE 'sqlite_%' AND name <> 'sale_posts' AND name NOT LIKE ? "
                                           "ORDER BY rowid",
                                           {std::string(ProductSearchIndex::table) + "%"});
            // Ordering by rowid gives the order of creation, which the index-by-index comparison
            // below needs. The name pattern ends in % because an FTS5 table brings shadow tables
            // that carry its name as a prefix. A wrong count ends this callback, so the loop
            // cannot run past the expected list.
            ASSERT_EQ(tables.size(), std::size(kExpected));
            for (size_t i = 0; i < tables.size(); ++i) {
                EXPECT_EQ(tables[i]["name"], kExpected[i].name);
                EXPECT_EQ(describe(c, kExpected[i].name), kExpected[i].columns) << kExpected[i].name;
            }
            // The version marks the schema as made; a later opening at version 1 creates no
            // tables.
            EXPECT_EQ(c.userVersion(), 1);
            // Apart from the defined tables, what the tills of this folder
            // share of what they send.
            EXPECT_EQ(describe(c, "sale_posts"),
                      "sell_id INTEGER PRIMARY KEY AUTOINCREMENT, post_key TEXT NOT NULL, state "
                      "INTEGER NOT NULL DEFAULT 0, taken INTEGER NOT NULL DEFAULT 0, sale_stamp TEXT");
            // Beside the keys, only the indexes by which a sale's lines and
            // payments, a product's variations, a variation, the products by
            // name, a product's location links and a code as SKU or sub-SKU
            // are read.
            const Rows made = c.rawQuery("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN "
                                         "('index','view','trigger') AND sql IS NOT NULL ORDER BY name");
            // Indexes that SQLite makes by itself have no sql text and are filtered out, so the
            // nine rows are the ones made by a CREATE INDEX. Sorting by name fixes the positions
            // used below; a new index shifts those after it.
            ASSERT_EQ(made.size(), 9u);
            EXPECT_EQ(made[0]["sql"], "CREATE INDEX \"payments_sell_id\" ON \"payments\" (sell_id)");
            EXPECT_EQ(made[1]["sql"],
                      "CREATE INDEX \"product_locations_product_id\" ON \"product_locations\" (product_id)");
            EXPECT_EQ(made[2]["sql"], "CREATE INDEX \"product_sell_sell_id\" ON \"product_sell\" (sell_id)");
            EXPECT_EQ(
                made[3]["sql"],
                "CREATE INDEX \"product_variations_product_id\" ON \"product_variations\" (product_id)");
            EXPECT_EQ(made[4]["sql"],
                      "CREATE INDEX \"product_variations_sub_sku\" ON \"product_variations\" (sub_sku)");
            // An index on LOWER(sub_sku) serves only conditions written with the same expression,
            // so it stands beside the plain sub_sku index instead of replacing it.
            EXPECT_EQ(made[5]["sql"], "CREATE INDEX \"product_variations_sub_sku_lower\" ON "
                                      "\"product_variations\" (LOWER(sub_sku))");
            EXPECT_EQ(
                made[6]["sql"],
                "CREATE INDEX \"product_variations_variation_id\" ON \"product_variations\" (variation_id)");
            EXPECT_EQ(made[7]["sql"], "CREATE INDEX \"products_name\" ON \"products\" (name)");
            EXPECT_EQ(made[8]["sql"], "CREATE INDEX \"products_sku_lower\" ON \"products\" (LOWER(sku))");
            EXPECT_EQ(c.rawQuery("SELECT sql FROM sqlite_master WHERE name = ?",
                                 {std::string(ProductSearchIndex::table)})[0]["sql"],
                      "CREATE VIRTUAL TABLE \"product_folded_trigrams\" USING fts5(name, sku, "
                      "tokenize='trigram')");
            // WAL mode is stored in the file itself, and it is why the -wal and -shm companions
            // appear in the tests further down.
            EXPECT_EQ(c.rawQuery("PRAGMA journal_mode")[0]["journal_mode"], "wal");
        });
    }(db));
    // Opening also records the path in the settings.
    EXPECT_EQ(Settings::instance().getString("db_path"), dbFile());
}

TEST_F(DatabaseHelperTest, ConcurrentFirstCallersShareOneOpening) {
    // The counter belongs to a shared instance and may already have counted earlier openings, so
    // only the difference is checked.
    const int before = DatabaseHelper::instance().fileOpens();
    const auto handles = runTask([]() -> QCoro::Task<std::vector<Database*>> {
        // A first screen asks from several places at once, before any answer.
        std::vector<QCoro::Task<Database*>> calls;
        // All seven calls are made before the first is awaited. A QCoro task starts running when
        // it is called, so the later ones arrive while the first opening may still be under way.
        for (int i = 0; i < 7; ++i)
            calls.push_back(DatabaseHelper::instance().database());
        std::vector<Database*> out;
        // A task can only be moved, not copied, hence the reference in the loop and the std::move.
        for (auto& call : calls)
            out.push_back(co_await std::move(call));
        co_return out;
    }());
    EXPECT_EQ(DatabaseHelper::instance().fileOpens() - before, 1);
    ASSERT_EQ(handles.size(), 7u);
    // Sharing one opening also means sharing one handle: every caller gets the same pointer.
    for (Database* db : handles)
        EXPECT_EQ(db, handles.front());
}

TEST_F(DatabaseHelperTest, ReopeningKeepsDataAndCreatesNothing) {
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        const Json row = Json{{"id", 5}, {"name", "O'Brien"}};
        co_await db->insert("brands", row);
    }(db));
    // Without closing, the next open() would hand back the live handle and say nothing about
    // reading an existing file.
    DatabaseHelper::instance().closeAllForTests();
    // The setting is removed so that finding it again below proves that this opening wrote it.
    Settings::instance().remove("db_path");

    LogCapture log;
    db = open();
    EXPECT_FALSE(log.contains("Creating tables"));
    EXPECT_EQ(Settings::instance().getString("db_path"), dbFile()) << "written at every call";
    const Rows rows =
        runTask([](Database* db) -> QCoro::Task<Rows> { co_return co_await db->query("brands"); }(db));
    // The one row, with its explicit id and the quote in its name, must have survived the closing
    // and reopening.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "O'Brien");
    EXPECT_EQ(rows[0]["id"], 5);
}

TEST_F(DatabaseHelperTest, AFileWithSomeTablesAtVersionZeroGetsTheMissingOnes) {
    {
        // The inner block closes this connection before the helper opens the file. A file made
        // this way has user_version 0, SQLite's initial value, so it looks like one without a
        // finished schema.
        SqliteConnection c(dbFile());
        c.execute("CREATE TABLE brands (id INTEGER PRIMARY KEY, name TEXT)");
        c.execute("INSERT INTO brands VALUES (1, 'kept')");
    }
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        co_await db->run([](SqliteConnection& c) {
            // The existing table keeps its own two columns: missing tables are added, but one that
            // is already there is not rebuilt to the schema's eight columns.
            EXPECT_EQ(describe(c, "brands"), "id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT");
            EXPECT_EQ(c.rawQuery("SELECT name FROM brands")[0]["name"], "kept");
            // The whole schema has 23 tables: the brands table that was kept and the 22 added
            // beside it.
            EXPECT_EQ(
                c.rawQuery(
                    "SELECT count(*) AS n FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                    "AND name <> 'sale_posts' AND name NOT LIKE ?",
                    {std::string(ProductSearchIndex::table) + "%"})[0]["n"],
                23);
            EXPECT_EQ(c.userVersion(), 1);
        });
    }(db));
}

TEST_F(DatabaseHelperTest, AFileWithAHigherVersionGetsNoTablesAndVersionOne) {
    {
        SqliteConnection c(dbFile());
        // Any version other than 0 must keep the schema from being created, even though this file
        // holds no tables at all.
        c.setUserVersion(7);
    }
    LogCapture log;
    Database* db = open();
    EXPECT_FALSE(log.contains("Creating tables"));
    runTask([](Database* db) -> QCoro::Task<void> {
        co_await db->run([](SqliteConnection& c) {
            // The version is set to 1 on opening even when that lowers it, here from 7.
            EXPECT_EQ(c.userVersion(), 1);
            const Rows tables = c.rawQuery("SELECT name FROM sqlite_master WHERE type='table'");
            // The sale_posts table is made whatever the version was, while neither the schema's
            // tables nor those of the search index are.
            ASSERT_EQ(tables.size(), 1u) << "only the table of the sales' posts";
            EXPECT_EQ(tables[0]["name"], "sale_posts");
        });
    }(db));
}

// A file whose sale_posts table was made before the sale's stamp gets the
// column at its next open; its rows stay, without a stamp.
TEST_F(DatabaseHelperTest, AnEarlierSalePostsTableGetsTheStampColumnAndKeepsItsRows) {
    {
        SqliteConnection c(dbFile());
        // With the full schema in place and version 1 set, the opening has no tables of the schema
        // to create, so the change to sale_posts is tested alone.
        CreateQuery::createTables(c);
        c.setUserVersion(1);
        c.execute("CREATE TABLE sale_posts (sell_id INTEGER PRIMARY KEY, post_key TEXT NOT NULL, state "
                  "INTEGER NOT NULL DEFAULT 0, taken INTEGER NOT NULL DEFAULT 0)");
        // Four values for four columns: the row is written before sale_stamp exists, as in a file
        // from an earlier time.
        c.execute("INSERT INTO sale_posts VALUES (7, 'kept-key', 1, 0)");
    }
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        co_await db->run([](SqliteConnection& c) {
            EXPECT_EQ(describe(c, "sale_posts"),
                      "sell_id INTEGER PRIMARY KEY AUTOINCREMENT, post_key TEXT NOT NULL, state "
                      "INTEGER NOT NULL DEFAULT 0, taken INTEGER NOT NULL DEFAULT 0, sale_stamp TEXT");
            const Rows rows = c.rawQuery("SELECT * FROM sale_posts");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0]["post_key"], "kept-key");
            EXPECT_EQ(rows[0]["state"], 1);
            // A column added to an existing table without a default reads as null in the old rows.
            EXPECT_TRUE(rows[0]["sale_stamp"].is_null());
        });
    }(db));
    // SQLite refuses to add a column that already exists, so a second opening succeeds only if the
    // column is looked for first.
    DatabaseHelper::instance().closeAllForTests();
    EXPECT_NO_THROW(open()) << "opened again: nothing left to add";
}

TEST_F(DatabaseHelperTest, AnUnopenableFileIsAnErrorForTheCaller) {
    // A folder where the file should be cannot be opened as a database.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dbFile())));
    // The failure has to come out of the awaited opening as an SqlError, not as a null handle.
    EXPECT_THROW(open(), SqlError);
}

// A file made before the indexes gets them at its next open, and a sale's
// lines and payments, a product's variations and a variation by its id or
// its sub-SKU are then found through them, not by reading every row.
TEST_F(DatabaseHelperTest, AnExistingFileGetsTheLookupIndexesAndTheReadsUseThem) {
    // Each pair also spells the index name, table_column: product_sell and sell_id give
    // product_sell_sell_id. The array is static so that the lambdas below can read it without
    // capturing it.
    static const std::pair<const char*, const char*> lookups[] = {
        {"product_sell", "sell_id"},          {"payments", "sell_id"},
        {"product_variations", "product_id"}, {"product_variations", "variation_id"},
        {"product_variations", "sub_sku"},    {"products", "name"},
        {"product_locations", "product_id"}};
    // The first opening makes a complete file; dropping its indexes afterwards turns it into one
    // from before they existed.
    open();
    DatabaseHelper::instance().closeAllForTests();
    {
        SqliteConnection c(dbFile());
        for (const auto& [table, column] : lookups)
            c.execute(std::string("DROP INDEX ") + table + "_" + column);
        // The two indexes on lowered codes do not follow the table_column naming, so they are
        // dropped by their full names.
        c.execute("DROP INDEX products_sku_lower");
        c.execute("DROP INDEX product_variations_sub_sku_lower");
    }
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        co_await db->run([](SqliteConnection& c) {
            for (const auto& [table, column] : lookups) {
                std::string plan;
                // EXPLAIN QUERY PLAN does not run the statement; it returns the planned steps,
                // whose detail texts are joined for searching. The tables can therefore stay
                // empty.
                for (const Row& step : c.rawQuery(std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + table +
                                                      " WHERE " + column + " = ?",
                                                  {1}))
                    plan += step["detail"].get<std::string>() + "; ";
                // SQLite names the index in the step's text, so a lookup that fell back to reading
                // the whole table would lack these words.
                EXPECT_NE(plan.find(std::string("USING INDEX ") + table + "_" + column), std::string::npos)
                    << table << "." << column << ": " << plan;
            }
            // The sales screen's and the stock screen's first cards walk the
            // products in name order and stop: no sort of the whole catalogue.
            for (const std::string& statement : {ProductSqlite::productCardsStatement(true),
                                                 ProductSqlite::productsStatement(false, true)}) {
                std::string plan;
                for (const Row& step : c.rawQuery("EXPLAIN QUERY PLAN " + statement, {1, 5}))
                    plan += step["detail"].get<std::string>() + "; ";
                // SCAN is right here: the cards are read along the name index, which already
                // yields them in order, while each product's location link is searched by key.
                EXPECT_NE(plan.find("SCAN products USING INDEX products_name"), std::string::npos) << plan;
                EXPECT_NE(plan.find("SEARCH product_locations USING INDEX product_locations_product_id"),
                          std::string::npos)
                    << plan;
                // A plan with a separate sorting step would mention a TEMP B-TREE, and then the
                // first cards would have to wait until all rows were read.
                EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
            }

            // Enter's look-up of a code: by the lowered SKU, then by the
            // lowered sub-SKU, each link and product found by its key.
            for (const auto& [q, index] :
                 {std::pair{CodeQueries::productsWithSku(Json(1), 2, "Abc"), "products_sku_lower"},
                  std::pair{CodeQueries::variationsWithSubSku(Json(1), 2, "Abc"),
                            "product_variations_sub_sku_lower"}}) {
                std::string steps;
                // The query comes as parts, so the statement is put together here with its order
                // and a limit, and its own arguments are bound.
                for (const Row& step : c.rawQuery(
                         "EXPLAIN QUERY PLAN SELECT" + q.body + " ORDER BY " + q.order + " LIMIT 2", q.args))
                    steps += step["detail"].get<std::string>() + "; ";
                EXPECT_NE(steps.find(std::string("USING INDEX ") + index), std::string::npos) << steps;
                // Not one step may read a table from end to end: the code and everything joined to
                // it must be reached by a SEARCH.
                EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
            }
        });
    }(db));
}

namespace {
// Returns just the nine permission bits. A missing file gives a value with more bits set than the
// mask below lets through, so it cannot equal an expected mode.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 07777; // a mode no file here has: the file is missing
    // st_mode also holds the file type: a regular owner-only file has 0100600, which the mask
    // reduces to 0600.
    return info.st_mode & 0777;
}
} // namespace

// The file holds customers, sales and password hashes: neither a new file
// nor its -wal and -shm files are readable by others, and an older file left
// readable is tightened when opened (its companions too).
TEST_F(DatabaseHelperTest, TheFileAndItsCompanionsAreOwnerOnly) {
    // The usual mask, under which SQLite alone would make every file 0644.
    struct Mask {
        // The umask belongs to the whole process, so the destructor puts the old one back even
        // when an ASSERT leaves the test early. Under 0022 a file asked for with 0666 becomes
        // 0644.
        mode_t old = ::umask(0022);
        ~Mask() { ::umask(old); }
    } mask;
    open();
    // Checked while the database is open, because SQLite normally removes the -wal and -shm files
    // when the last connection closes.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(dbFile() + suffix), 0600u) << "new" << suffix;
    DatabaseHelper::instance().closeAllForTests();

    // Another program keeps the file open, so -wal and -shm stay, all 0644.
    ASSERT_EQ(::chmod(dbFile().c_str(), 0644), 0);
    // This connection has to live until the end of the test. If it closed earlier, the companions
    // would be removed and new ones made, and tightening existing ones would not be tested.
    SqliteConnection other(dbFile());
    other.execute("INSERT INTO units (actual_name) VALUES ('kg')");
    // Set by hand, as SQLite may give the companions the mode of the main file, which differs
    // depending on when they were made.
    for (const char* suffix : {"-wal", "-shm"})
        ASSERT_EQ(::chmod((dbFile() + suffix).c_str(), 0644), 0) << suffix;
    open();
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(dbFile() + suffix), 0600u) << "reopened" << suffix;
}

namespace {
// Writes sales with three lines and one payment each, in one transaction.
void storeSales(Database* db, int count) {
    runTask([](Database* db, int count) -> QCoro::Task<void> {
        // The callback is a named local, so it lives in the coroutine's frame until the awaited
        // transaction is done.
        auto fill = [count](SqliteConnection& c) {
            for (int i = 1; i <= count; ++i) {
                // The key returned for the sale links its lines and its payment to it. The sales
                // are numbered W1, W2 and so on, and each sale's lines use variations 200 to 202.
                const long long id = c.insert("sells", Json{{"invoice_no", "W" + std::to_string(i)},
                                                            {"final_total", 30.5},
                                                            {"status", "final"},
                                                            {"is_sync", 0}});
                for (int l = 0; l < 3; ++l)
                    c.insert("product_sell", Json{{"sell_id", id},
                                                  {"variation_id", 200 + l},
                                                  {"quantity", 1},
                                                  {"description", "no onions, extra sauce"}});
                c.insert("payments", Json{{"sell_id", id}, {"amount", 30.5}, {"method", "cash"}});
            }
        };
        co_await db->transaction(fill);
    }(db, count));
}
} // namespace

// A few kilobytes of noise in the file stop the start with the reason instead
// of an empty sales list and sales "stored" into a broken file.
TEST_F(DatabaseHelperTest, ADamagedFileIsRefusedAtOpen) {
    // One place of damage and the text that the refusal must contain.
    struct Case {
        const char* name;
        double at; // where the 8 KB of noise start, as a share of the file's size
        const char* reason;
    };
    const Case cases[] = {{"the header", 0, "file is not a database"},
                          {"the middle", 0.5, ""}}; // quick_check's own finding
    for (const Case& c : cases) {
        // Each round starts from a new file with 500 sales, so 1500 lines and 500 payments give it
        // enough pages to damage.
        storeSales(open(), 500);
        DatabaseHelper::instance().closeAllForTests(); // the WAL is folded into the file
        // If a WAL were left, its newer pages would be read instead of the damaged ones and the
        // noise might go unnoticed.
        ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(dbFile() + "-wal"))) << c.name;
        const long long size = QFileInfo(QString::fromStdString(dbFile())).size();
        // The file must be well above 64 KB, so that noise in the middle lies far from the header
        // and the two cases stay different.
        ASSERT_GT(size, 64 * 1024) << c.name;
        // The start is rounded down to a multiple of 4096: for a file of 200704 bytes the middle
        // is 100352, which becomes 98304. The 8192 bytes of noise then cover two whole blocks of
        // that size.
        overwriteWithNoise(dbFile(), static_cast<long long>(size * c.at) / 4096 * 4096, 8192);
        try {
            open();
            // Records the failure without leaving the loop, so the other case is still tried and
            // the files are still removed.
            ADD_FAILURE() << c.name << ": opened";
        } catch (const SqlError& e) {
            EXPECT_TRUE(e.isDamaged()) << c.name;
            const std::string text = e.what();
            // rfind with position 0 looks only at the start of the text, so 0 means that the
            // message begins with the prefix.
            EXPECT_EQ(text.rfind(SqlError::damagedPrefix, 0), 0u) << text;
            // The prefix alone is not enough: a reason has to follow it.
            EXPECT_GT(text.size(), std::string(SqlError::damagedPrefix).size()) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        DatabaseHelper::instance().closeAllForTests();
        // The damaged file and its companions go, so the next round's open() creates a new
        // database instead of refusing this one.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(dbFile() + suffix));
    }
}

// Damage met after a clean start reaches every caller as that error: no
// store turns it into an empty list, no sale is reported stored, and the file
// is not written again.
TEST_F(DatabaseHelperTest, DamageMetWhileRunningIsAnErrorNeverAnEmptyAnswer) {
    Database* db = open();
    storeSales(db, 3);
    const Rows root = runTask([](Database* db) -> QCoro::Task<Rows> {
        // Moves everything from the WAL into the main file and empties the WAL. Otherwise the good
        // pages would still be read from there and the noise would not be met.
        co_await db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        // rootpage is the page where the table's tree begins. Hitting exactly this one damages the
        // sale lines and leaves the sells table readable for the count at the end.
        co_return co_await db->rawQuery(
            "SELECT rootpage, (SELECT page_size FROM pragma_page_size) AS size FROM sqlite_master "
            "WHERE name = 'product_sell'");
    }(db));
    const long long page = root.at(0)["rootpage"].get<long long>();
    const long long pageSize = root.at(0)["size"].get<long long>();
    // Pages are numbered from 1, so with 4096-byte pages root page 16 starts at byte 15 * 4096 =
    // 61440. One page is overwritten.
    overwriteWithNoise(dbFile(), (page - 1) * pageSize, pageSize);
    // A write by another connection makes ours drop the pages it holds in memory.
    SqliteConnection(dbFile()).execute("INSERT INTO units (actual_name) VALUES ('kg')");

    // Runs any store's task and turns the outcome into text, so a failed check tells whether the
    // call succeeded or failed for another reason. The parameter is auto because the tasks have
    // different result types, and it is moved on because tasks cannot be copied.
    auto damage = [](auto task) -> std::string {
        try {
            runTask(std::move(task));
        } catch (const SqlError& e) {
            return e.isDamaged() ? e.what() : "another error: " + std::string(e.what());
        }
        return "no error";
    };
    const std::string prefix = SqlError::damagedPrefix;
    SellSqlite sales;
    // This read meets the damage first, and the checks below rely on that having happened.
    EXPECT_EQ(damage(sales.getSells()).rfind(prefix, 0), 0u) << "the sales list";
    EXPECT_EQ(damage(SellController().getSells()).rfind(prefix, 0), 0u) << "through the controller";
    EXPECT_EQ(
        damage(sales.insertCompleteSell(SellStoreCases::sale({SellStoreCases::line(7, 1)}))).rfind(prefix, 0),
        0u)
        << "a new sale";
    EXPECT_EQ(damage(sales.getNextInvoiceNumber()).rfind(prefix, 0), 0u);
    // The cash drawer table was not overwritten, yet its read is refused as well: after damage is
    // met, the error applies to the whole database and not just to the broken table.
    EXPECT_EQ(damage(CashDrawerSqlite().getCashDrawers()).rfind(prefix, 0), 0u) << "pages that are fine";
    // Editing a sale reports failure in a status map where the calls above throw, so the damage
    // prefix is looked for inside the message.
    const Json edited =
        runTask(sales.updateSell(1, SellStoreCases::sale({SellStoreCases::line(7, 2)}).toJson()));
    EXPECT_EQ(edited["status"], "error");
    EXPECT_NE(edited["message"].get<std::string>().find(prefix), std::string::npos) << edited.dump();

    // A separate connection reads the file directly, past the handle that now refuses. The sells
    // table is intact, so the count shows that the refused sale left no row behind.
    SqliteConnection check(dbFile());
    EXPECT_EQ(check.rawQuery("SELECT count(*) AS n FROM sells")[0]["n"], 3) << "nothing was added";
}

TEST_F(DatabaseHelperTest, TableDefaultsAndKeylessTables) {
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        // created_at is left out on purpose, so that the table's own default has to fill it.
        const Json row =
            Json{{"username", "ali"}, {"opening_date", "2024-01-01"}, {"opening_time", "10:00:00"}};
        co_await db->insert("cash_drawer_history", row);
        const Rows rows = co_await db->query("cash_drawer_history");
        EXPECT_TRUE(DateTime::parse(rows.at(0)["created_at"].get<std::string>()).has_value());
        // CURRENT_TIMESTAMP gives ten characters of date, a space and eight of time, 19 in all,
        // and the app's DateTime must be able to parse that form.
        EXPECT_EQ(rows.at(0)["created_at"].get<std::string>().size(), 19u) << "YYYY-MM-DD HH:MM:SS";
        const Json group = Json{{"service_id", 1}, {"location_id", 2}, {"price", 3}};
        // This table has neither a key nor a unique column, so the same row inserted twice stays
        // as two rows.
        for (int i = 0; i < 2; ++i)
            co_await db->insert("LocationPriceGroup", group);
        EXPECT_EQ((co_await db->query("LocationPriceGroup")).size(), 2u);
    }(db));
}

TEST_F(DatabaseHelperTest, ATransactionCommitsAllOrNothing) {
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        bool threw = false;
        try {
            co_await db->transaction(
                [](SqliteConnection& c) {
                    // This insert succeeds on its own and must still vanish when the third one
                    // fails.
                    c.insert("sells", Json{{"invoice_no", "W00001"}});
                    c.insert("payments", Json{{"id", 1}, {"amount", 5.0}});
                    // The exception leaves the callback here, which is what makes the transaction
                    // roll back.
                    c.insert("payments", Json{{"id", 1}, {"amount", 6.0}}); // duplicate key
                },
                Durability::Full);
        } catch (const SqlError& e) {
            threw = true;
            EXPECT_TRUE(e.isKeyViolation());
        }
        // Checked outside the catch, because a transaction that did not throw would skip the
        // checks inside it unnoticed.
        EXPECT_TRUE(threw);
        EXPECT_TRUE((co_await db->query("sells")).empty());
        EXPECT_TRUE((co_await db->query("payments")).empty());
        // The second transaction shows that the connection is usable after a rollback, and that
        // the callback's return value, the new row's key, is passed through to the caller.
        const long long id = co_await db->transaction(
            [](SqliteConnection& c) {
                return c.insert("sells", Json{{"invoice_no", "W00002"}});
            },
            Durability::Full);
        EXPECT_GT(id, 0);
        // The connection is back at NORMAL after a full-sync commit.
        const Rows sync = co_await db->rawQuery("PRAGMA synchronous");
        // SQLite reports NORMAL as 1 and FULL as 2. The stricter setting must not outlast the
        // transaction that asked for it, or each later commit would pay for the extra syncing.
        EXPECT_EQ(sync[0]["synchronous"], 1);
    }(db));
}

TEST_F(DatabaseHelperTest, ValuesAreBoundNeverPasted) {
    Database* db = open();
    runTask([](Database* db) -> QCoro::Task<void> {
        // Pasted into a statement, the quote and bracket would end the value early and the rest
        // would be run as SQL.
        const std::string hostile = "x'); DROP TABLE brands; --";
        const Json row = Json{{"name", hostile}};
        co_await db->insert("brands", row);
        const std::vector<std::string> columns{"name"};
        const SqlArgs args{hostile};
        // The same text serves as the search argument, so reading is tested for binding as well as
        // writing.
        const Rows rows = co_await db->query("brands", columns, "name = ?", args);
        EXPECT_EQ(rows.size(), 1u);
        // The text comes back unchanged, and the table it names is still there to be read.
        EXPECT_EQ(rows.at(0)["name"], hostile);
    }(db));
}

// One call of the delete service and its expected answer. The rows are put into brands whatever
// table is named, and the message is only the beginning of the expected text.
struct DeleteCase {
    const char* table;
    int rows;
    const char* status;
    const char* message;
};

// Takes the opening and closing of the database from the helper's fixture and adds the case as a
// parameter.
class DeleteSqliteTest : public DatabaseHelperTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteSqliteTest, AnswersWithAStatusMap) {
    const DeleteCase& tc = GetParam();
    Database* db = open();
    // The number is passed in as a parameter beside the handle, for brands is filled before the
    // delete runs and before logging is captured.
    runTask([](Database* db, int n) -> QCoro::Task<void> {
        for (int i = 0; i < n; ++i) {
            const Json row = Json{{"name", "b" + std::to_string(i)}};
            co_await db->insert("brands", row);
        }
    }(db, tc.rows));
    LogCapture log;
    const Json result = runTask(SqliteService().deleteSqlite(tc.table));
    EXPECT_EQ(result["status"], tc.status);
    // Only the start is compared, since an error message goes on with the database's own words.
    EXPECT_EQ(result["message"].get<std::string>().rfind(tc.message, 0), 0u) << result.dump();
    EXPECT_TRUE(log.contains(std::string("📌 Deleting all rows from ") + tc.table + "..."));
    const Rows left =
        runTask([](Database* db) -> QCoro::Task<Rows> { co_return co_await db->query("brands"); }(db));
    // Only the case that names brands exactly may empty it. In the others all the stored rows must
    // remain, for instance both rows after the name with a DROP TABLE in it.
    EXPECT_EQ(left.size(), std::string(tc.table) == "brands" ? 0u : size_t(tc.rows));
}

// Deleting from the empty units table counts as a failure because no row was removed, and its
// message differs from that of a thrown error. The last two names match no table: the one with a
// semicolon must be taken as a single name and not run as a second statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteSqliteTest,
    ::testing::Values(DeleteCase{"brands", 3, "success", "Data deleted successfully"},
                      DeleteCase{"units", 0, "error", "❌ Failed to delete data from units"},
                      DeleteCase{"brands; DROP TABLE brands", 2, "error", "❌ Error while deleting data: "},
                      DeleteCase{"no_such_table", 1, "error", "❌ Error while deleting data: "}));
