#include "bench_support.h"

#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kProducts = 20000;
constexpr int kVariationsPerProduct = 5;

std::string padded(const char* prefix, int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

// A sub-SKU late in the table, so the lookup reads past most of it.
std::string lookedUpSubSku() {
    return padded("SUB-", kProducts * kVariationsPerProduct - 7, 7);
}

template <typename Call> void measure(benchmark::State& state, Call call, size_t expectedRows) {
    const BenchHome home;
    buildBenchShop();
    Samples samples;
    TaskRunner::waitFor([&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            samples.start();
            const Rows rows = co_await call();
            samples.stop();
            if (rows.size() != expectedRows) {
                state.SkipWithError("unexpected number of rows");
                break;
            }
        }
    }());
    samples.report(state);
}

} // namespace

// The sales screen's product grid: the first 25 products of the location by name.
static void BM_CatalogueListing25(benchmark::State& state) {
    ProductSqlite store;
    measure(
        state, [&store] { return store.getProducts(std::nullopt, 25); }, 25);
}
BENCHMARK(BM_CatalogueListing25)->Iterations(200)->Unit(benchmark::kMillisecond);

// A name typed into the search box: 400 products contain "karak".
static void BM_CatalogueNameSearch(benchmark::State& state) {
    ProductSqlite store;
    measure(
        state, [&store] { return store.searchProducts(std::nullopt, std::nullopt, "karak"); }, 25);
}
BENCHMARK(BM_CatalogueNameSearch)->Iterations(200)->Unit(benchmark::kMillisecond);

// A scanned code looked up as a variation's sub-SKU.
static void BM_CatalogueSubSkuLookup(benchmark::State& state) {
    VariationSqlite store;
    const std::string subSku = lookedUpSubSku();
    measure(
        state, [&store, &subSku] { return store.getVariations(std::nullopt, std::nullopt, subSku); }, 1);
}
BENCHMARK(BM_CatalogueSubSkuLookup)->Iterations(200)->Unit(benchmark::kMillisecond);
