/*
 * Runs the registered benchmarks on Qt's offscreen platform, with a bench-data folder cleared
 * before and removed after, or only the product download child when the arguments ask for it.
 */
#include "bench_support.h"

#include "controller/stored_api_credentials.h"
#include "helpers/log.h"
#include "helpers/password_hash.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstring>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Log::setConsoleEnabled(false);
    PasswordHash::setFastProfile(true);
    StoredApiCredentials credentials;
    ApiCredentials::install(&credentials);
    // Each benchmark makes its data folder under this one (BenchHome).
    const QString dir = QDir::current().absoluteFilePath("bench-data");
    // The child returns before the folder is wiped, since a benchmark still running may have its
    // data there.
    if (argc == 3 && std::strcmp(argv[1], productDownloadChildFlag) == 0)
        return runProductDownloadChild(argv[2]);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(dir).removeRecursively();
    return 0;
}
