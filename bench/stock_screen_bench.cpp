#include "bench_support.h"

#include "controller/product_controller.h"
#include "database/sqlite_connection.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/stock/stock_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<StockScreen> openScreen() {
    auto screen = std::make_unique<StockScreen>();
    screen->resize(1280, 800);
    screen->show();
    // The state's own flags: the cards are built when the shown products change.
    waitUntil([&] { return screen->state().shownProducts().size() == 5 && !screen->state().isLoading(); });
    screen->grab(); // lays out and paints the frame
    return screen;
}

// The benchmark shop's 20,000 products cut to `size` or copied up to it
// (names and SKUs kept apart), all at location 1.
void benchShopOf(long long size) {
    buildBenchShop([size](SqliteConnection& c) {
        constexpr long long built = 20000;
        if (size < built) {
            c.execute("DELETE FROM products WHERE id > ?", {size});
            c.execute("DELETE FROM product_locations WHERE product_id > ?", {size});
            return;
        }
        // Each copy is of the first 20,000 only, shifted past every copy before it.
        for (long long from = built; from < size; from += built) {
            c.execute("CREATE TEMP TABLE copied AS SELECT * FROM products WHERE id <= ?",
                      {std::min(built, size - from)});
            c.execute("UPDATE copied SET id = id + ?, name = name || ' ' || ?, sku = sku || '-' || ?",
                      {from, from, from});
            c.execute("INSERT INTO products SELECT * FROM copied");
            c.execute("DROP TABLE copied");
            c.execute("INSERT INTO product_locations (product_id, location_id) SELECT id, 1 FROM products "
                      "WHERE id > ?",
                      {from});
        }
    });
}

void catalogueSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("products")->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
}

// Opening the screen until its five cards are drawn; beside it, one search
// in the store ("sku-0001": SKU-000100 to SKU-000199 and their copies)
// until its cards are drawn.
void BM_StockScreenOpening(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    benchShopOf(state.range(0));
    Samples samples;
    Samples searched;
    const auto once = [&](bool timed) {
        const auto start = std::chrono::steady_clock::now();
        auto screen = openScreen();
        if (timed)
            samples.add(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        const auto typed = std::chrono::steady_clock::now();
        TaskRunner::waitFor(screen->state().filterProducts("sku-0001"));
        screen->grab();
        if (timed)
            searched.add(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - typed).count());
        if (screen->state().shownProducts().size() != 5)
            state.SkipWithError("the search does not find the shop's products");
    };
    once(false); // warm-up
    for (auto _ : state)
        once(true);
    samples.report(state);
    state.counters["search_us"] = searched.median();
}
BENCHMARK(BM_StockScreenOpening)->Apply(catalogueSizes);

// The same five cards from a program with nothing of its own: bare SQLite
// reads id, name and SKU of the location's first five products by name (the
// screen's statement: the name index walked, each link looked up), and
// plain labels show them.
void BM_StockScreenPlain(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    benchShopOf(state.range(0));
    DatabaseHelper::instance().closeAllForTests();
    const std::string path = AppPaths::supportDir() + "/" + DatabaseHelper::fileName;
    Samples samples;
    const auto once = [&](bool timed) {
        if (timed)
            samples.start();
        struct Product {
            long long id;
            QString name, sku;
        };
        std::vector<Product> products;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT products.id, products.name, products.sku FROM products "
                           "CROSS JOIN product_locations ON products.id = product_locations.product_id "
                           "WHERE products.is_inactive = 0 AND products.not_for_selling = 0 AND "
                           "product_locations.location_id = 1 ORDER BY products.name LIMIT 5",
                           -1, &stmt, nullptr);
        const auto text = [&stmt](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        };
        while (sqlite3_step(stmt) == SQLITE_ROW)
            products.push_back({sqlite3_column_int64(stmt, 0), text(1), text(2)});
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        for (size_t i = 0; i < products.size(); ++i) {
            auto* card = new QFrame(&page);
            card->setFrameShape(QFrame::StyledPanel);
            auto* lines = new QVBoxLayout(card);
            lines->addWidget(new QLabel("<b>" + products[i].name.toHtmlEscaped() + "</b>", card));
            lines->addWidget(new QLabel("SKU: " + products[i].sku, card));
            column->addWidget(card);
        }
        column->addStretch(1);
        page.resize(1280, 800);
        page.show();
        page.grab();
        if (timed)
            samples.stop();
        if (products.size() != 5)
            state.SkipWithError("the plain read does not find five products");
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_StockScreenPlain)->Apply(catalogueSizes);

// The store reads alone that the screen waits for: the first five cards,
// and a search for "sku-0001" (six rows: five cards and whether one matched).
void BM_StockScreenProductRead(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    buildBenchShop();
    Samples samples;
    Samples whole;
    ProductController products;
    TaskRunner::waitFor(products.getProductCards()); // warm-up
    for (auto _ : state) {
        samples.start();
        benchmark::DoNotOptimize(TaskRunner::waitFor(products.getProductCards(5)).size());
        samples.stop();
        whole.start();
        benchmark::DoNotOptimize(TaskRunner::waitFor(products.getProductCards(6, "sku-0001")).size());
        whole.stop();
    }
    samples.report(state);
    state.counters["search_us"] = whole.median();
}
BENCHMARK(BM_StockScreenProductRead)->Iterations(10)->Unit(benchmark::kMillisecond);

// "sku-0001" typed a key every 50 ms (the last text matches the 100 SKUs
// SKU-000100 to SKU-000199, the ones before it more); the time from the last
// key to the redrawn cards.
void BM_StockScreenTyping(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    buildBenchShop();
    Samples samples;
    auto screen = openScreen();
    auto* search = screen->findChild<QLineEdit*>("SearchProduct");
    // Each key's search is answered before the next key; the last one's
    // cards are drawn when its answer is shown.
    int answers = 0;
    QObject::connect(&screen->state(), &StockScreenState::shownProductsChanged, [&answers] { ++answers; });
    const QString text = QStringLiteral("sku-0001");
    const auto typeAll = [&](bool timed) {
        search->clear();
        for (int i = 0; i < text.size(); ++i) {
            const bool last = i == text.size() - 1;
            if (last && timed)
                samples.start();
            const int before = answers;
            search->insert(text.at(i)); // as a typed key: textChanged
            waitUntil([&] { return answers > before; });
            screen->grab();
            if (last && timed)
                samples.stop();
            else
                pause(50);
        }
    };
    typeAll(false); // warm-up
    for (auto _ : state)
        typeAll(true);
    samples.report(state);
}
BENCHMARK(BM_StockScreenTyping)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
