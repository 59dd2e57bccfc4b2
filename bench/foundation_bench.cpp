/*
 * Times the layers that store calls rest on: a round trip to the database worker, a long series of
 * awaited inserts, and a settings read. The database loops run inside one coroutine that waitFor
 * drives, so starting and waiting for it is not paid again per call.
 */
#include "bench_support.h"

#include "database/database_helper.h"
#include "helpers/settings.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

// A trivial store call: the handle through the helper, then one statement on
// the worker and back.
static void BM_StoreCallRoundTrip(benchmark::State& state) {
    const BenchHome home;
    // Asks for the database once beforehand, so the cost of a first request stays out of the
    // samples.
    TaskRunner::waitFor(DatabaseHelper::instance().database());
    Samples samples;
    TaskRunner::waitFor([&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            samples.start();
            Database* db = co_await DatabaseHelper::instance().database();
            benchmark::DoNotOptimize(co_await db->rawQuery("SELECT 1"));
            samples.stop();
        }
    }());
    samples.report(state);
}
BENCHMARK(BM_StoreCallRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// 10,000 single-row master-data inserts, each awaited on its own as downloads
// do, at synchronous NORMAL.
static void BM_TenThousandAwaitedInserts(benchmark::State& state) {
    const BenchHome home;
    Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
    for (auto _ : state) {
        // Removes the previous pass's brands off the clock, because each pass inserts the same
        // ids, 1 to 10,000.
        state.PauseTiming();
        TaskRunner::waitFor(
            [](Database* db) -> QCoro::Task<int> { co_return co_await db->remove("brands"); }(db));
        state.ResumeTiming();
        TaskRunner::waitFor([&]() -> QCoro::Task<void> {
            for (int i = 1; i <= 10000; ++i) {
                Json row;
                row["id"] = i;
                row["business_id"] = 1;
                row["name"] = "Brand " + std::to_string(i);
                row["description"] = nullptr;
                row["created_by"] = 1;
                row["created_at"] = "2024-01-01T00:00:00.000";
                row["updated_at"] = "2024-01-01T00:00:00.000";
                co_await db->insert("brands", std::move(row));
            }
        }());
    }
}
// One iteration is all 10,000 inserts: a reported 1,000 ms means 100 µs an insert.
BENCHMARK(BM_TenThousandAwaitedInserts)->Iterations(3)->Unit(benchmark::kMillisecond);

static void BM_SettingsRead(benchmark::State& state) {
    const BenchHome home;
    auto& settings = Settings::instance();
    // Stores a value first, so the loop reads a key that is present.
    settings.setString("selectedServer", "SQLite");
    Samples samples;
    for (auto _ : state) {
        samples.start();
        benchmark::DoNotOptimize(Settings::instance().getString("selectedServer"));
        // The clock is read before the sample is stored, so growth of the sample list weighs on
        // the framework's mean but not on the median.
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_SettingsRead)->Iterations(100000)->Unit(benchmark::kMicrosecond);
