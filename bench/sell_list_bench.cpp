#include "bench_support.h"

#include "database/sqlite/sell_sqlite.h"
#include "helpers/app_paths.h"
#include "helpers/wait_for.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A data folder of the benchmark's own (on disk, beside the others), with
// its database closed and the previous folder back when it ends.
class OwnFolder {
public:
    OwnFolder()
        : m_previous(AppPaths::supportDir()), m_dir(QDir::current().absoluteFilePath("bench-sells-XXXXXX")) {
        AppPaths::setSupportDirOverride(m_dir.path().toStdString());
    }
    ~OwnFolder() {
        DatabaseHelper::instance().closeAllForTests();
        AppPaths::setSupportDirOverride(m_previous);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

private:
    std::string m_previous;
    QTemporaryDir m_dir;
};

// `count` sales of three lines and one payment each, written in one
// transaction, as a shop collects them over a year.
QCoro::Task<void> storeSales(Database* db, int count) {
    // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
    auto fill = [count](SqliteConnection& c) {
        for (int i = 1; i <= count; ++i) {
            const long long id = c.insert("sells", Json{{"invoice_no", "W" + std::to_string(100000 + i)},
                                                        {"contact_id", 1},
                                                        {"final_total", 42.5},
                                                        {"location_id", 1},
                                                        {"status", "final"},
                                                        {"types_of_service_id", 1},
                                                        {"is_suspend", 0},
                                                        {"is_sync", i % 10 == 0 ? 0 : 1},
                                                        {"created_at", "2024-05-01 09:30:00"}});
            for (int l = 0; l < 3; ++l)
                c.insert("product_sell", Json{{"sell_id", id},
                                              {"product_id", 100 + l},
                                              {"variation_id", 200 + l},
                                              {"quantity", 1.0 + l},
                                              {"unit_price", 12.5},
                                              {"unit_price_inc_tax", 12.5},
                                              {"description", "no onions"}});
            c.insert("payments", Json{{"sell_id", id}, {"amount", 42.5}, {"method", "cash"}});
        }
    };
    co_await db->transaction(fill);
}

QCoro::Task<void> listSales(benchmark::State& state, Samples& samples) {
    SellSqlite store;
    for (auto _ : state) {
        samples.start();
        const Rows sells = co_await store.getSells();
        samples.stop();
        if (sells.size() != 200 || sells.front()["products"].size() != 3 ||
            sells.front()["payments"].size() != 1)
            state.SkipWithError("the list is not the newest 200 sales with their lines and payments");
    }
}

} // namespace

// The sales list (newest 200 with their lines and payments) with a day's and
// a year's sales stored: the time must not grow with the stored sales.
static void BM_GetSells(benchmark::State& state) {
    OwnFolder folder;
    Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
    TaskRunner::waitFor(storeSales(db, static_cast<int>(state.range(0))));
    Samples samples;
    TaskRunner::waitFor(listSales(state, samples));
    samples.report(state);
}
BENCHMARK(BM_GetSells)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond);

// Opening the file at start-up, integrity check included, with a year of
// sales stored (the file is in the system's cache, as after a restart of the
// program rather than of the machine).
static void BM_OpenWithIntegrityCheck(benchmark::State& state) {
    OwnFolder folder;
    Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
    TaskRunner::waitFor(storeSales(db, static_cast<int>(state.range(0))));
    Samples samples;
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseHelper::instance().closeAllForTests();
        state.ResumeTiming();
        samples.start();
        TaskRunner::waitFor(DatabaseHelper::instance().database());
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_OpenWithIntegrityCheck)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
