#include "bench_support.h"

#include "database/mssql/catalogue_mssql_store.h"
#include "database/mssql/contact_mssql_store.h"
#include "database/mssql/mssql_connection.h"
#include "database/mssql/mssql_statements.h"
#include "database/schema/table_columns.h"
#include "database/sqlite/catalogue_sqlite_store.h"
#include "database/sqlite/contact_sqlite.h"
#include "database/sqlite_connection.h"
#include "database/stores.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/load_backend_widget/load_backend_data_screen.h"
#include "screens/load_backend_widget/product_api_widget.h"
#include "screens/load_backend_widget/reference_api_widget.h"
#include "state/load_backend_widget/product_api_widget_state.h"
#include "state/load_backend_widget/reference_api_widget_state.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"

#ifdef POS_BENCH_TEST_SUPPORT
#include "process_mssql.h"
#endif

#include <QComboBox>
#include <QCoreApplication>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The benchmarks' argument "mssql": 0 the local file, 1 SQL Server (the
// tests' stand-in, which runs in this process, so its own work counts too).
enum ShopStore { Local = 0, SqlServer = 1 };

void fillLocal(const std::string& path) {
    SqliteConnection c(path);
    c.inTransaction(
        [](SqliteConnection& conn) {
            writeBenchRows(conn, &benchCatalogueRows);
            writeBenchRows(conn, &benchComboAndCustomerRows);
            return 0;
        },
        Durability::Normal);
}

// The catalogue benchmarks' shop plus 2,000 combo components and 20,000
// customers in the chosen store, at location 1.
class BenchShop {
public:
    explicit BenchShop(benchmark::State& state) {
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        Settings::instance().remove(SettingsKeys::selectedServer);
        AppGlobals::userRoles.clear();
        // Creates the schema, then lets the fixture write the file directly.
        TaskRunner::waitFor(DatabaseHelper::instance().database());
        DatabaseHelper::instance().closeAllForTests();
        if (state.range(0) == Local) {
            fillLocal(AppPaths::supportDir() + "/quorbel_pos.db");
            return;
        }
#ifdef POS_BENCH_TEST_SUPPORT
        m_mssql = std::make_unique<ProcessMSSQL>(AppPaths::supportDir() + "/mssql_stand_in.db");
        // The rows as the SQL Server store's inserts leave them.
        m_mssql->standIn().writeRows([](const MSSQLStandIn::RowSink& row) {
            const BenchRowSink sink = [&row](const TableColumns& columns, const Json& map) {
                row(columns.table(), MssqlStatements::cells(columns, map));
            };
            benchCatalogueRows(sink);
            benchComboAndCustomerRows(sink);
        });
        Settings::instance().setString(SettingsKeys::selectedServer, SettingsKeys::sqlServerValue);
#else
        state.SkipWithError("SQL Server runs on the tests' stand-in: build the tests too");
#endif
    }
    ~BenchShop() {
        Settings::instance().remove(SettingsKeys::selectedServer);
#ifdef POS_BENCH_TEST_SUPPORT
        if (m_mssql && !m_mssql->standIn().rejections().empty())
            std::fprintf(stderr, "The stand-in refused: %s\n",
                         m_mssql->standIn().rejections().front().c_str());
#endif
    }
    BenchShop(const BenchShop&) = delete;
    BenchShop& operator=(const BenchShop&) = delete;

private:
#ifdef POS_BENCH_TEST_SUPPORT
    std::unique_ptr<ProcessMSSQL> m_mssql;
#endif
};

void storeArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("mssql")->DenseRange(0, 1)->Iterations(10)->Unit(benchmark::kMillisecond);
}

QPushButton* chip(LoadBackendDataScreen& screen, const char* title) {
    return screen.findChild<QPushButton*>(title);
}

// A screen shown at the first tab, its reading done.
std::unique_ptr<LoadBackendDataScreen> openScreen() {
    auto screen = std::make_unique<LoadBackendDataScreen>();
    screen->resize(1280, 800);
    screen->show();
    auto* first = qobject_cast<ReferenceApiWidget*>(screen->currentTab());
    waitUntil([&] { return !first->state()->isLoading(); });
    return screen;
}

// The chip tap to the first frame that shows the tab's list.
void chipTap(benchmark::State& state, const char* title, size_t expectedCards) {
    const BenchHome home;
    const BenchShop shop(state);
    Samples samples;
    Samples frames; // from the list's arrival to the drawn frame
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        if (timed)
            samples.start();
        chip(*screen, title)->click();
        size_t cards = 0;
        if (auto* product = qobject_cast<ProductApiWidget*>(screen->currentTab())) {
            waitUntil([&] { return !product->state()->isLoading(); });
            cards = product->productCards().size();
        } else if (auto* tab = qobject_cast<ReferenceApiWidget*>(screen->currentTab())) {
            waitUntil([&] { return !tab->state()->isLoading(); });
            cards = static_cast<size_t>(tab->state()->cards()->rowCount());
        }
        frames.start();
        screen->grab(); // lays out and paints the frame
        if (timed) {
            samples.stop();
            frames.stop();
        }
        if (cards != expectedCards)
            state.SkipWithError("the tab does not list the shop");
    };
    once(false); // warm-up
    for (auto _ : state)
        once(true);
    samples.report(state);
    state.counters["frame_median_us"] = frames.median();
}

void BM_LoadDataProductChip(benchmark::State& state) {
    chipTap(state, "Product", 25);
}
BENCHMARK(BM_LoadDataProductChip)->Apply(storeArgs);

void BM_LoadDataContactChip(benchmark::State& state) {
    chipTap(state, "Contact", 20000);
}
BENCHMARK(BM_LoadDataContactChip)->Apply(storeArgs);

// The contact tab's list from a program with nothing of its own: bare SQLite
// reads id, name and mobile of the customers into a string list model, shown
// by an icon-mode list view, to the drawn frame.
void BM_LoadDataContactsPlain(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop(state);
    const std::string path = AppPaths::supportDir() + "/" + DatabaseHelper::fileName;
    Samples samples;
    const auto once = [&](bool timed) {
        if (timed)
            samples.start();
        QStringList cards;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name, mobile FROM contacts WHERE type = 'customer'", -1, &stmt,
                           nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            cards.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))) +
                            "\nMobile: " +
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QStringListModel model(cards);
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setWrapping(true);
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1280, 740);
        view.show();
        view.grab();
        if (timed)
            samples.stop();
        if (cards.size() != 20000)
            state.SkipWithError("the plain read does not list the customers");
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_LoadDataContactsPlain)->Arg(Local)->ArgName("mssql")->Iterations(10)->Unit(benchmark::kMillisecond);

// Choosing 200 in the page-size drop-down to the first frame with 200 cards.
void BM_LoadDataPageSize200(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop(state);
    Samples samples;
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        chip(*screen, "Product")->click();
        auto* product = qobject_cast<ProductApiWidget*>(screen->currentTab());
        waitUntil([&] { return !product->state()->isLoading(); });
        screen->grab();
        if (timed)
            samples.start();
        product->pageSizeBox()->setCurrentIndex(3);
        emit product->pageSizeBox()->activated(3);
        waitUntil([&] { return !product->state()->isLoading(); });
        screen->grab();
        if (timed)
            samples.stop();
        if (product->productCards().size() != 200)
            state.SkipWithError("not 200 products listed");
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_LoadDataPageSize200)->Apply(storeArgs);

// Argument "tab" of the two benchmarks below.
enum Tab { Products25 = 0, Products200 = 1, Contacts = 2 };

void readArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mssql", "tab"})
        ->ArgsProduct({{Local, SqlServer}, {Products25, Products200, Contacts}})
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
}

// The same readings without a widget (store read, then records and cards), so
// the rest of the time above is building and drawing the cards.
void BM_LoadDataReadOnly(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop(state);
    Samples samples;
    const auto once = [&](bool timed) {
        if (timed)
            samples.start();
        switch (state.range(1)) {
        case Products25: {
            ProductApiWidgetState products;
            TaskRunner::waitFor(products.loadAllData());
            break;
        }
        case Products200: {
            ProductApiWidgetState products;
            products.setPageSize(200);
            waitUntil([&] { return !products.isLoading(); });
            break;
        }
        default: {
            ReferenceApiWidgetState contacts(ReferenceTabKinds::contacts);
            TaskRunner::waitFor(contacts.loadRecords());
            break;
        }
        }
        if (timed)
            samples.stop();
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_LoadDataReadOnly)->Apply(readArgs);

QCoro::Task<size_t> storeRows(CatalogueStore& catalogue, ContactStore& contacts, long long tab) {
    if (tab == Contacts)
        co_return (co_await contacts.getCustomerCards()).size();
    const Rows products = co_await catalogue.getProducts(std::nullopt, tab == Products25 ? 25 : 200);
    const Rows links = co_await catalogue.getProductLocations();
    const Rows combos = co_await catalogue.getComboVariations();
    co_return products.size() + links.size() + combos.size();
}

// The stores' rows alone (the statements, and on SQL Server the answer's text
// read back into rows), so the rest of the reading above is making records and
// cards of them.
void BM_LoadDataStoreRows(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop(state);
    CatalogueSqliteStore localCatalogue;
    CatalogueMSSQLStore serverCatalogue(MSSQLConnection::instance());
    ContactSqlite localContacts;
    ContactMSSQLStore serverContacts(MSSQLConnection::instance());
    CatalogueStore& catalogue = Stores::chosen<CatalogueStore>(localCatalogue, serverCatalogue);
    ContactStore& contacts = Stores::chosen<ContactStore>(localContacts, serverContacts);
    Samples samples;
    const long long tab = state.range(1);
    // The local store lists the first 25 product links only; SQL Server all of them.
    const size_t links = state.range(0) == Local ? 25 : 20000;
    const size_t expected = tab == Contacts ? 20000 : (tab == Products25 ? 25 : 200) + links + 2000;
    TaskRunner::waitFor(storeRows(catalogue, contacts, tab));
    for (auto _ : state) {
        samples.start();
        const size_t rows = TaskRunner::waitFor(storeRows(catalogue, contacts, tab));
        samples.stop();
        if (rows != expected) {
            const std::string why = std::to_string(rows) + " rows, not " + std::to_string(expected);
            state.SkipWithError(why.c_str());
            break;
        }
    }
    samples.report(state);
}
BENCHMARK(BM_LoadDataStoreRows)->Apply(readArgs);

} // namespace
