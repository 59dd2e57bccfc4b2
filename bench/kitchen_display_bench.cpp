#include "bench_support.h"

#include "controller/sell_controller.h"
#include "database/sqlite_connection.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/kitchen_display/kitchen_display_page.h"
#include "screens/kitchen_display/order_card.h"
#include "state/kitchen_display/kitchen_display_page_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int kHeldSales = 200;
constexpr int kLinesPerSale = 8;

// The catalogue benchmark's shop with every odd product made single (half
// the lines name a variation), and 200 held sales of 8 lines.
void buildKitchen() {
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "");
    buildBenchShop(
        [](SqliteConnection& c) { c.execute("UPDATE products SET type = 'single' WHERE id % 2 = 1"); });
    SellController sells;
    for (int s = 0; s < kHeldSales; ++s) {
        SellModel sale;
        sale.contactId = 1;
        sale.discountType = "fixed";
        sale.isSuspend = 1;
        sale.locationId = 1;
        sale.status = "final";
        sale.typesOfServiceId = 1;
        for (int k = 0; k < kLinesPerSale; ++k) {
            ProductSellModel line;
            line.productId = (s * kLinesPerSale + k) * 97 % 20000 + 1;
            line.productType = "variable";
            line.quantity = 1.0;
            line.variationId = (line.productId - 1) * 5 + 1;
            line.discountType = "fixed";
            line.lineDiscountType = "fixed";
            sale.products.push_back(line);
        }
        TaskRunner::waitFor(sells.insertSell(sale));
    }
}

bool waitAtMost(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool everyCardShowsRows(const KitchenDisplayPage& page) {
    if (page.state()->isLoading() || page.cards().size() != kHeldSales)
        return false;
    for (OrderCard* card : page.cards())
        if (!card->state()->rows() || card->state()->rows()->empty())
            return false;
    return true;
}

std::unique_ptr<KitchenDisplayPage> openDisplay() {
    OrderCardState::Collaborators with{OrderCardCalls::controllers(), nullptr};
    auto page = std::make_unique<KitchenDisplayPage>(std::nullopt, std::nullopt, with);
    page->resize(1600, 1000);
    page->show();
    return page;
}

// From pushing the display until every card shows its rows.
void BM_KitchenDisplayOpens(benchmark::State& state) {
    const BenchHome home;
    buildKitchen();
    {
        auto warm = openDisplay();
        waitAtMost([&] { return everyCardShowsRows(*warm); });
    }
    // Where the time goes: until the held orders are read and the cards
    // built, then until every card shows its rows.
    Samples samples;
    Samples cardsBuilt;
    Samples rowsRead;
    for (auto _ : state) {
        QElapsedTimer phase;
        phase.start();
        samples.start();
        auto page = openDisplay();
        bool loaded = waitAtMost([&] { return page->cards().size() == kHeldSales; });
        cardsBuilt.add(static_cast<double>(phase.nsecsElapsed()) / 1000);
        loaded = loaded && waitAtMost([&] { return everyCardShowsRows(*page); });
        rowsRead.add(static_cast<double>(phase.nsecsElapsed()) / 1000);
        if (!loaded) {
            state.SkipWithError("cards did not load");
            break;
        }
        samples.stop();
    }
    samples.report(state);
    state.counters["cards_built_us"] = cardsBuilt.median();
    state.counters["rows_shown_us"] = rowsRead.median();
}
BENCHMARK(BM_KitchenDisplayOpens)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One status press until its row shows the new state.
void BM_KitchenStatusPress(benchmark::State& state) {
    const BenchHome home;
    buildKitchen();
    auto page = openDisplay();
    waitAtMost([&] { return everyCardShowsRows(*page); });
    OrderCard* card = page->cards().front();
    Samples samples;
    for (auto _ : state) {
        const long long line = card->state()->rows()->front().productSellId;
        QWidget* row = card->findChild<QWidget*>(QString::number(line));
        const QString before = row->findChild<QLabel*>("State")->text();
        samples.start();
        row->findChild<QToolButton*>("HoldResume")->click();
        const bool shown = waitAtMost([&] {
            QWidget* now = card->findChild<QWidget*>(QString::number(line));
            QLabel* label = now ? now->findChild<QLabel*>("State") : nullptr;
            return label && label->text() != before && card->state()->rows();
        });
        samples.stop();
        if (!shown) {
            state.SkipWithError("the row never showed the new state");
            break;
        }
        QCoreApplication::processEvents(); // the replaced row widgets go
    }
    samples.report(state);
}
BENCHMARK(BM_KitchenStatusPress)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
