#include "bench_support.h"

#include "controller/product_controller.h"
#include "database/sqlite_connection.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/stock/stock_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

int cardCount(const StockScreen& screen) {
    int cards = 0;
    for (const QWidget* w : screen.findChildren<QWidget*>())
        cards += w->objectName().startsWith(QStringLiteral("ProductCard"));
    return cards;
}

std::unique_ptr<StockScreen> openScreen() {
    auto screen = std::make_unique<StockScreen>();
    screen->resize(1280, 800);
    screen->show();
    waitUntil([&] { return cardCount(*screen) == 5 && !screen->state().isLoading(); });
    screen->grab(); // lays out and paints the frame
    return screen;
}

// Opening the screen until its five cards are drawn.
void BM_StockScreenOpening(benchmark::State& state) {
    const BenchHome home;
    buildBenchShop();
    Samples samples;
    openScreen(); // warm-up
    for (auto _ : state) {
        samples.start();
        auto screen = openScreen();
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_StockScreenOpening)->Iterations(10)->Unit(benchmark::kMillisecond);

// The store read alone that the opening waits for (every product of the
// location, read into records), to tell it from the drawing.
void BM_StockScreenProductRead(benchmark::State& state) {
    const BenchHome home;
    buildBenchShop();
    Samples samples;
    ProductController products;
    TaskRunner::waitFor(products.getProducts()); // warm-up
    for (auto _ : state) {
        samples.start();
        benchmark::DoNotOptimize(TaskRunner::waitFor(products.getProducts()).size());
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_StockScreenProductRead)->Iterations(10)->Unit(benchmark::kMillisecond);

// "sku-1" typed a key every 50 ms (every SKU from SKU-010000 and the
// SKU-0x1xxx ones match: well over 1,000 products); the time from the last
// key to the redrawn cards.
void BM_StockScreenTyping(benchmark::State& state) {
    const BenchHome home;
    buildBenchShop();
    Samples samples;
    auto screen = openScreen();
    auto* search = screen->findChild<QLineEdit*>("SearchProduct");
    const QString text = QStringLiteral("sku-1");
    const auto typeAll = [&](bool timed) {
        search->clear();
        for (int i = 0; i < text.size(); ++i) {
            const bool last = i == text.size() - 1;
            if (last && timed)
                samples.start();
            search->insert(text.at(i)); // as a typed key: textChanged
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
