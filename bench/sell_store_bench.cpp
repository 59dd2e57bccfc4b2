#include "bench_support.h"

#include "database/sqlite/sell_sqlite.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {
// A typical restaurant ticket: 8 lines, paid half cash, half card.
SellModel benchSale() {
    SellModel sale;
    sale.invoiceNo = "W00001";
    sale.contactId = 1;
    sale.discountType = "fixed";
    sale.finalTotal = 96;
    sale.locationId = 1;
    sale.status = "final";
    sale.typesOfServiceId = 2;
    for (int i = 0; i < 8; ++i) {
        ProductSellModel line;
        line.productId = 100 + i;
        line.productType = "single";
        line.productUnitId = 1;
        line.quantity = 1.0 + i;
        line.subUnitId = 1;
        line.taxId = "";
        line.unitPrice = 12;
        line.unitPriceIncTax = 12;
        line.variationId = 200 + i;
        line.discountType = "fixed";
        line.lineDiscountType = "fixed";
        line.enableStock = true;
        line.description = "no onions";
        sale.products.push_back(line);
    }
    sale.payments.push_back(PaymentModel{1, 48, "cash", "Cash", std::nullopt});
    sale.payments.push_back(PaymentModel{2, 48, "card", "Card", std::nullopt});
    return sale;
}

// One whole sale (number, header, lines, payments) per iteration, each as one
// transaction committed at the given sync level.
// Besides the times it reports the CPU of the whole process per sale: most of
// a store's work runs on the database worker, which the benchmark's own CPU
// figure (the calling thread's) leaves out.
void storeWholeSale(benchmark::State& state, Durability durability) {
    const BenchHome home;
    TaskRunner::waitFor(DatabaseHelper::instance().database());
    SellSqlite store(durability);
    const SellModel sale = benchSale();
    Samples samples;
    const double cpuBefore = processCpuMicros();
    TaskRunner::waitFor([&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            samples.start();
            const auto stored = co_await store.insertCompleteSell(sale);
            samples.stop();
            if (!stored)
                state.SkipWithError("the sale was not stored");
        }
    }());
    if (state.iterations() > 0)
        state.counters["process_cpu_us_per_sale"] =
            (processCpuMicros() - cpuBefore) / static_cast<double>(state.iterations());
    samples.report(state);
}
} // namespace

static void BM_StoreWholeSaleFullSync(benchmark::State& state) {
    storeWholeSale(state, Durability::Full);
}
BENCHMARK(BM_StoreWholeSaleFullSync)->Iterations(1000)->Unit(benchmark::kMicrosecond);

static void BM_StoreWholeSaleNormalSync(benchmark::State& state) {
    storeWholeSale(state, Durability::Normal);
}
BENCHMARK(BM_StoreWholeSaleNormalSync)
    ->Iterations(5000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
