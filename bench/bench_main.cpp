#include "bench_support.h"

#include "helpers/app_paths.h"
#include "helpers/log.h"
#include "helpers/password_hash.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A disk-backed folder under the working directory, so syncs cost what they
    // cost on a shop's disk (not a RAM disk).
    const QString dir = QDir::current().absoluteFilePath("bench-data");
    QDir(dir).removeRecursively();
    AppPaths::setSupportDirOverride(dir.toStdString());
    Log::setConsoleEnabled(false);
    PasswordHash::setFastProfile(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(dir).removeRecursively();
    return 0;
}
