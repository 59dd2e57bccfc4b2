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
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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

// The display is open: the held orders are read, every card it builds (those
// in view and half a screen below) shows its rows, and no building pass is due.
bool openAndIdle(const KitchenDisplayPage& page) {
    return !page.cards().empty() && page.isIdle();
}

std::unique_ptr<KitchenDisplayPage> openDisplay() {
    OrderCardState::Collaborators with{OrderCardCalls::controllers(), nullptr};
    auto page = std::make_unique<KitchenDisplayPage>(std::nullopt, std::nullopt, with);
    page->resize(1600, 1000);
    page->show();
    return page;
}

// From pushing the display until it is idle (its cards in view and half a
// screen below built and showing their rows, nothing more due); then closing
// it as "Return Home" does (deleted from the event loop) until it is gone.
// cpu_us is the whole process's processor time over the opening.
void BM_KitchenDisplayOpens(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    buildKitchen();
    {
        auto warm = openDisplay();
        waitAtMost([&] { return openAndIdle(*warm); });
    }
    // Where the opening's time goes: until the held orders are read and the
    // first cards built, then until the page is idle.
    Samples samples;
    Samples cardsBuilt;
    Samples closing;
    Samples cpu;
    double built = 0;
    for (auto _ : state) {
        QElapsedTimer phase;
        phase.start();
        const double cpuBefore = processCpuMicros();
        samples.start();
        auto page = openDisplay();
        bool loaded = waitAtMost([&] { return !page->state()->isLoading() && !page->cards().empty(); });
        cardsBuilt.add(static_cast<double>(phase.nsecsElapsed()) / 1000);
        loaded = loaded && waitAtMost([&] { return openAndIdle(*page); });
        samples.stop();
        cpu.add(processCpuMicros() - cpuBefore);
        if (!loaded) {
            state.SkipWithError("cards did not load");
            break;
        }
        built = static_cast<double>(page->cards().size());
        phase.restart();
        QPointer<KitchenDisplayPage> closed = page.release();
        closed->hide();
        closed->deleteLater();
        waitAtMost([&] { return closed.isNull(); });
        QCoreApplication::processEvents(); // what the deletion left posted
        closing.add(static_cast<double>(phase.nsecsElapsed()) / 1000);
    }
    samples.report(state);
    state.counters["cards_built_us"] = cardsBuilt.median();
    state.counters["close_us"] = closing.median();
    state.counters["cpu_us"] = cpu.median();
    state.counters["cards_built"] = built;
}
BENCHMARK(BM_KitchenDisplayOpens)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The plain figure beside it: the same number of cards of 8 rows (a name,
// a state label and three buttons each) made of plain widgets, shown, then deleted.
void BM_KitchenPlainCards(benchmark::State& state) {
    const int cards = static_cast<int>(state.range(0));
    Samples samples;
    Samples closing;
    for (auto _ : state) {
        samples.start();
        auto page = std::make_unique<QWidget>();
        page->resize(1600, 1000);
        auto* columns = new QHBoxLayout(page.get());
        std::vector<QVBoxLayout*> column;
        for (int c = 0; c < 3; ++c) {
            column.push_back(new QVBoxLayout());
            columns->addLayout(column.back());
        }
        for (int c = 0; c < cards; ++c) {
            auto* card = new QFrame(page.get());
            auto* rows = new QVBoxLayout(card);
            rows->addWidget(new QLabel(QStringLiteral("ORDER #%1").arg(c), card));
            for (int r = 0; r < kLinesPerSale; ++r) {
                auto* row = new QFrame(card);
                auto* line = new QHBoxLayout(row);
                line->addWidget(new QLabel(QStringLiteral("×1.0"), row));
                line->addWidget(new QLabel(QStringLiteral("Product %1").arg(r), row));
                line->addWidget(new QLabel(QStringLiteral("WAITING"), row));
                for (int b = 0; b < 3; ++b)
                    line->addWidget(new QToolButton(row));
                rows->addWidget(row);
            }
            column[static_cast<size_t>(c % 3)]->addWidget(card);
        }
        page->show();
        QCoreApplication::processEvents();
        samples.stop();
        QElapsedTimer phase;
        phase.start();
        page.reset();
        QCoreApplication::processEvents();
        closing.add(static_cast<double>(phase.nsecsElapsed()) / 1000);
    }
    samples.report(state);
    state.counters["close_us"] = closing.median();
}
BENCHMARK(BM_KitchenPlainCards)
    ->Arg(12)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// One status press until its row shows the new state.
void BM_KitchenStatusPress(benchmark::State& state) {
    const BenchHome home;
    buildKitchen();
    auto page = openDisplay();
    waitAtMost([&] { return openAndIdle(*page); });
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
