// The catalogue download of the load-data screen at shop scale: 20,000
// products of about 1 KB of JSON each, served by the fake back office in its
// own process, fetched, split and stored into the local store through the
// product controller in a process of its own (so the peak memory measured is
// that of one download).
//
//   quorbelpos_bench --benchmark_filter=ProductDownload
//
// The fake is found beside the tests (build/tests/fake-backoffice) or at the
// path in POS_FAKE_BACKOFFICE.
#include "bench_support.h"

#include "api/http_client.h"
#include "api/network_utils.h"
#include "api/product_service.h"
#include "controller/auth_requirements_controller.h"
#include "controller/product_controller.h"
#include "database/database_helper.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

constexpr int productCount = 20000;
// The fake's demo login token.
constexpr const char* fakeToken = "demo-access-token";

class FakeBackOfficeProcess {
public:
    ~FakeBackOfficeProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the fake on a free port and waits for its address.
    bool start(int products) {
        QString program = qEnvironmentVariable("POS_FAKE_BACKOFFICE");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + "/../tests/fake-backoffice";
        if (!QFileInfo::exists(program))
            return false;
        m_process.start(program, {"--port", "0", "--products", QString::number(products)});
        if (!m_process.waitForStarted(10000))
            return false;
        const QString marker = "Fake back office at ";
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            if (m_process.canReadLine() || m_process.waitForReadyRead(1000)) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(marker)) {
                    m_baseUrl = line.mid(marker.size()).toStdString();
                    return true;
                }
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    const std::string& baseUrl() const { return m_baseUrl; }

private:
    QProcess m_process;
    std::string m_baseUrl;
};

// The peak resident size of this process's own memory. getrusage's
// ru_maxrss would not do in the child: it keeps the peak of the image it
// was forked from (the whole benchmark run) across the exec, whereas VmHWM
// belongs to the address space the exec made.
double peakRssMb() {
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // in kB
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void emptyCatalogue() {
    TaskRunner::waitFor([]() -> QCoro::Task<void> {
        Database* db = co_await DatabaseHelper::instance().database();
        for (const char* table : {"products", "product_locations", "product_variations", "combo_variations"})
            co_await db->execute(std::string("DELETE FROM ") + table);
    }());
}

// The credentials and token of the current data folder point at the fake.
void useFake(const std::string& baseUrl) {
    AuthRequirementsController credentials;
    TaskRunner::waitFor(credentials.insertAuthData(baseUrl, "3", "bench-client-secret"));
    Settings::instance().setSealed(SettingsKeys::token, fakeToken);
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
}

FakeBackOfficeProcess* g_fake = nullptr;

// Stops the fake when the application ends, so no server outlives the run.
void stopFake() {
    delete g_fake;
    g_fake = nullptr;
}

// One fake for both benchmarks.
FakeBackOfficeProcess* sharedFake(benchmark::State& state) {
    static FakeBackOfficeProcess* fake = [] {
        auto* started = new FakeBackOfficeProcess;
        if (!started->start(productCount)) {
            delete started;
            return static_cast<FakeBackOfficeProcess*>(nullptr);
        }
        g_fake = started;
        qAddPostRoutine(stopFake);
        // The fake's first answer of the catalogue costs it a few seconds of
        // its own (building and serialising 20 MB in its process); that is
        // the server's time, not the client's, so it is paid here, in this
        // process, which the measured download does not run in.
        TaskRunner::waitFor(HttpClient::send(HttpClient::Method::Get,
                                             started->baseUrl() + "/public/connector/api/product?per_page=-1",
                                             NetworkUtils::jsonHeaders(fakeToken)));
        return started;
    }();
    if (!fake)
        state.SkipWithError("fake-backoffice did not start (build it or set POS_FAKE_BACKOFFICE)");
    return fake;
}

// The value after "name=" in the child's report line, none when missing.
std::optional<double> reported(const QString& line, const QString& name) {
    for (const QString& field : line.split(' ')) {
        if (field.startsWith(name + "=")) {
            bool ok = false;
            const double value = field.mid(name.size() + 1).toDouble(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

} // namespace

// The download in a fresh process, as the load-data screen runs it: no fetch
// before it, so the peak resident size is that of the process and the
// download alone. Prints one line for the parent.
int runProductDownloadChild(const char* baseUrl) {
    const BenchHome home;
    useFake(baseUrl);
    const double rssBefore = peakRssMb();
    const auto start = std::chrono::steady_clock::now();
    ProductController controller;
    const DownloadResult result = TaskRunner::waitFor(controller.getOnlineProducts());
    const double wall = secondsSince(start);
    std::printf("download wall_s=%.3f peak_rss_MB=%.1f rss_before_MB=%.1f stored=%lld error=%s\n", wall,
                peakRssMb(), rssBefore, result.stored, result.error.value_or("none").c_str());
    std::fflush(stdout);
    return result.ok() ? 0 : 1;
}

namespace {

// The whole download as the load-data screen runs it, each iteration in a
// process of its own.
void ProductDownload(benchmark::State& state) {
    FakeBackOfficeProcess* fake = sharedFake(state);
    if (!fake)
        return;
    QString report;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {productDownloadChildFlag, QString::fromStdString(fake->baseUrl())});
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError("the download process did not finish");
            return;
        }
        report = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        if (child.exitCode() != 0 || reported(report, "stored") != productCount) {
            state.SkipWithError(("download failed: " + report.toStdString()).c_str());
            return;
        }
    }
    state.counters["wall_s"] = reported(report, "wall_s").value_or(0);
    state.counters["peak_rss_MB"] = reported(report, "peak_rss_MB").value_or(0);
    state.counters["rss_before_MB"] = reported(report, "rss_before_MB").value_or(0);
}

// Where the time goes: the same steps one at a time.
void ProductDownloadSteps(benchmark::State& state) {
    const BenchHome home;
    FakeBackOfficeProcess* fake = sharedFake(state);
    if (!fake)
        return;
    useFake(fake->baseUrl());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::string url = fake->baseUrl() + "/public/connector/api/product?per_page=-1";
        HttpResponse response = TaskRunner::waitFor(
            HttpClient::send(HttpClient::Method::Get, url, NetworkUtils::jsonHeaders(fakeToken)));
        state.counters["transfer_s"] = secondsSince(start);
        state.counters["body_MB"] = static_cast<double>(response.body.size()) / 1e6;

        // Parsing and splitting are one pass: each product is split as soon
        // as it is read.
        start = std::chrono::steady_clock::now();
        CatalogueLists lists = ProductService::readCatalogue(response.body);
        state.counters["parse_and_records_s"] = secondsSince(start);
        response.body = std::string();

        state.counters["rows"] = static_cast<double>(lists.product.size() + lists.productLocation.size() +
                                                     lists.variation.size() + lists.comboVariation.size());
        emptyCatalogue();
        start = std::chrono::steady_clock::now();
        ProductController controller;
        const DownloadResult stored = TaskRunner::waitFor(controller.storeCatalogue(std::move(lists)));
        state.counters["store_s"] = secondsSince(start);
        if (!stored.ok())
            state.SkipWithError(stored.error->c_str());

        // Beside the store step's one job: what one awaited job per row on
        // the database worker costs in round trips alone.
        const long long rows = static_cast<long long>(state.counters["rows"].value);
        start = std::chrono::steady_clock::now();
        TaskRunner::waitFor([](long long count) -> QCoro::Task<void> {
            Database* db = co_await DatabaseHelper::instance().database();
            for (long long i = 0; i < count; ++i)
                co_await db->run([](SqliteConnection&) { return 0; });
        }(rows));
        state.counters["round_trips_s"] = secondsSince(start);
    }
}

} // namespace

BENCHMARK(ProductDownload)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ProductDownloadSteps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
