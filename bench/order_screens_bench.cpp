#include "bench_support.h"

#include "controller/sell_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/orders/running_order_card.h"
#include "screens/orders/running_orders_page.h"
#include "screens/orders/view_order.h"
#include "state/orders/running_orders_page_state.h"
#include "state/orders/view_order_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kHeldSales = 200;
constexpr int kLinesPerSale = 8;
constexpr int kViewedLines = 20;

// Line n of a sale: product spread over the catalogue, its first variation.
ProductSellModel line(int n) {
    const long long product = 1 + (n * 997) % 20000;
    ProductSellModel l;
    l.productId = product;
    l.productType = "variable";
    l.productUnitId = 1;
    l.quantity = 1 + n % 3;
    l.subUnitId = 1;
    l.unitPrice = 10;
    l.unitPriceIncTax = 10;
    l.variationId = (product - 1) * 5 + 1;
    l.discountType = "fixed";
    l.lineDiscountType = "fixed";
    return l;
}

long long storeSale(int lines, long long isSuspend, int seed) {
    SellModel sell;
    sell.contactId = 1;
    sell.discountType = "fixed";
    sell.isSuspend = isSuspend;
    sell.locationId = 1;
    sell.status = "ordered";
    sell.typesOfServiceId = 1 + seed % 4;
    for (int i = 0; i < lines; ++i)
        sell.products.push_back(line(seed * 31 + i));
    sell.finalTotal = 10.0 * lines;
    SellController controller;
    TaskRunner::waitFor(controller.insertSell(std::move(sell)));
    return TaskRunner::waitFor(controller.getSells(std::nullopt, isSuspend)).front().id.value_or(0);
}

} // namespace

// From the push of the running orders until the first frame that holds all
// 200 cards with their names (held sales and the three name maps read).
static void BM_RunningOrdersFirstFrame(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    buildBenchShop();
    for (int i = 0; i < kHeldSales; ++i)
        storeSale(kLinesPerSale, 1, i);
    Samples frame;
    for (auto _ : state) {
        frame.start();
        auto* page = new RunningOrdersPage();
        int builds = 0;
        QObject::connect(page, &RunningOrdersPage::cardsShown, page, [&builds] { ++builds; });
        page->resize(1280, 800);
        page->show();
        // The cards built and the three name maps read into them.
        if (!waitAtMost([&] {
                return builds >= 1 && page->state().namesRead() == 3 && page->cards().size() == kHeldSales;
            })) {
            state.SkipWithError("the cards never showed");
            break;
        }
        page->grab();
        frame.stop();
        delete page;
        QCoreApplication::processEvents();
    }
    frame.report(state);
    // Where the time goes: the held sales' read alone.
    Samples read;
    for (int i = 0; i < 3; ++i) {
        read.start();
        TaskRunner::waitFor(SellController().getSells(std::nullopt, 1));
        read.stop();
    }
    state.counters["sells_read_us"] = read.median();
}
BENCHMARK(BM_RunningOrdersFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The order view of a 20-line sale until its line table shows (after the
// customer read, which reads the lines a second time).
static void BM_OrderViewLines(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    buildBenchShop();
    for (int i = 0; i < kHeldSales; ++i)
        storeSale(kLinesPerSale, 1, i);
    const long long id = storeSale(kViewedLines, 0, 7);
    Samples shown;
    for (auto _ : state) {
        shown.start();
        auto* view = new ViewOrder(id);
        view->resize(1280, 700);
        view->show();
        auto* table = view->findChild<QTableWidget*>("Lines");
        if (!waitAtMost([&] {
                return view->state().customerRead() &&
                       view->state().linesPhase() == ViewOrderState::LinesPhase::shown &&
                       table->rowCount() == kViewedLines;
            })) {
            state.SkipWithError("the lines never showed");
            break;
        }
        view->grab();
        shown.stop();
        delete view;
        QCoreApplication::processEvents();
    }
    shown.report(state);
    // Where the time goes: one pass of the line look-ups alone (the view
    // makes two, one when the sale arrives and one after the customer read).
    const SellModel sale = TaskRunner::waitFor(SellController().getSells(id)).front();
    Samples lines;
    for (int i = 0; i < 3; ++i) {
        lines.start();
        TaskRunner::waitFor(ViewOrderState::_fetchVariationsAndProducts(sale.products));
        lines.stop();
    }
    state.counters["lines_pass_us"] = lines.median();
}
BENCHMARK(BM_OrderViewLines)->Unit(benchmark::kMillisecond)->Iterations(5);
