#pragma once

#include "database/database_helper.h"
#include "helpers/app_paths.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// A fresh data folder (settings, key file, database) for one benchmark, so
// no benchmark sees what another one stored. It lies under "bench-data" in
// the working directory, on disk, so syncs cost what they cost in a shop.
class BenchHome {
public:
    BenchHome() : m_dir(folderTemplate()) { AppPaths::setSupportDirOverride(m_dir.path().toStdString()); }
    ~BenchHome() {
        Settings::instance().flush();
        DatabaseHelper::instance().closeAllForTests();
        AppPaths::clearSupportDirOverride();
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

private:
    static QString folderTemplate() {
        const QString parent = QDir::current().absoluteFilePath("bench-data");
        QDir().mkpath(parent);
        return parent + "/XXXXXX";
    }

    QTemporaryDir m_dir;
};

class SqliteConnection;
class TableColumns;

// The benchmarks' shop is made once, row by row (bench_fixture.cpp), and each
// store writes the rows its own way: a row is the map that a store's insert
// takes and the column description of its table.
using BenchRowSink = std::function<void(const TableColumns& columns, const Json& map)>;
// The catalogue: 20,000 products named after 50 shop words, each with 5
// variations and a link to location 1.
void benchCatalogueRows(const BenchRowSink& sink);
// 2,000 combo components and 20,000 customers, for the load-data screen.
void benchComboAndCustomerRows(const BenchRowSink& sink);
// Rows written on a local-store connection (inside the caller's transaction).
void writeBenchRows(SqliteConnection& c, void (*rows)(const BenchRowSink&));
// The catalogue written on the connection.
void fillBenchCatalogue(SqliteConnection& c);
// The catalogue, then what `more` adds, written in one transaction on the
// local store's worker, with location 1 selected and the local store chosen.
void buildBenchShop(const std::function<void(SqliteConnection&)>& more = {});

// Runs the event loop until done() holds, asleep while no event comes: a
// wait that spins takes the processor from the database worker and from
// whatever else runs on a loaded machine.
template <typename Done> void waitUntil(Done done) {
    // Wakes the loop now and then, for a condition that no event announces.
    QTimer tick;
    tick.start(20);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

// The same with a limit: false when done() still fails after timeoutMs.
// Deletions asked for meanwhile run too, as in the program's own loop.
inline bool waitAtMost(const std::function<bool()>& done, int timeoutMs = 60000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QTimer tick;
    tick.start(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for ms milliseconds, asleep between events.
inline void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time of the whole process (every thread, the database worker among
// them), in microseconds.
inline double processCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The console off while it lives, then back as it was found: a benchmark
// that turned it on for the ones after it would time their console lines.
class QuietConsole {
public:
    QuietConsole() : m_was(Log::consoleEnabled()) { Log::setConsoleEnabled(false); }
    ~QuietConsole() { Log::setConsoleEnabled(m_was); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    bool m_was;
};

// The catalogue download run in a process of its own (see
// product_download_bench.cpp): `quorbelpos_bench --product-download-child URL`.
constexpr const char* productDownloadChildFlag = "--product-download-child";
int runProductDownloadChild(const char* baseUrl);

// Collects the duration of each iteration and reports their median and 90th
// percentile in microseconds beside Google Benchmark's mean.
class Samples {
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop() {
        m_us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count());
    }
    // A duration measured elsewhere, in microseconds.
    void add(double us) { m_us.push_back(us); }
    double median() {
        if (m_us.empty())
            return 0;
        std::sort(m_us.begin(), m_us.end());
        return m_us[m_us.size() / 2];
    }
    double p90() {
        if (m_us.empty())
            return 0;
        std::sort(m_us.begin(), m_us.end());
        return m_us[m_us.size() * 9 / 10];
    }
    void report(benchmark::State& state) {
        if (m_us.empty())
            return;
        std::sort(m_us.begin(), m_us.end());
        state.counters["median_us"] = m_us[m_us.size() / 2];
        state.counters["p90_us"] = m_us[m_us.size() * 9 / 10];
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_us;
};
