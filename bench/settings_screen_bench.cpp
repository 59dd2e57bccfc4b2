#include "bench_support.h"

#include "helpers/json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/setting_widget/admin_widget/image_upload_widget.h"
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <benchmark/benchmark.h>

namespace {

// A PNG of noise, which does not compress: about 2 MB.
QByteArray twoMegabytePng(quint32 seed) {
    QImage image(820, 820, QImage::Format_RGB32);
    QRandomGenerator noise(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = noise.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// Five such images saved as the section saves them (about 13 MB of Base64).
std::vector<std::string> fiveImages() {
    std::vector<std::string> list;
    for (quint32 i = 0; i < 5; ++i)
        list.push_back(twoMegabytePng(i + 1).toBase64().toStdString());
    Settings::instance().setStringList(SettingsKeys::imageBase64List, list);
    return list;
}

double microsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// One permission switch with the images in the same settings file. The file
// is written by the settings' writer thread: the switch's own time is the
// user-interface thread's, "on_disk" runs until the write has landed; the
// other counters split a write of the whole file into serialising, writing
// and syncing it.
static void BM_PermissionSwitchWithFiveImages(benchmark::State& state) {
    const BenchHome home;
    const auto images = fiveImages();
    WaiterModel member;
    member.id = 12;
    POSPermissionsWidgetState permissions([member]() -> QCoro::Task<std::vector<WaiterModel>> {
        std::vector<WaiterModel> staff{member};
        co_return staff;
    });
    TaskRunner::waitFor(permissions.loadStaff());
    Samples ui;
    Samples onDisk;
    Samples serialise;
    Samples write;
    Samples sync;
    bool declined = true;
    for (auto _ : state) {
        const auto switched = std::chrono::steady_clock::now();
        permissions.updatePermission("paid", declined);
        ui.add(microsSince(switched));
        state.PauseTiming();
        Settings::instance().flush();
        onDisk.add(microsSince(switched));
        declined = !declined;

        // The same work, step by step, on a copy of the file.
        const Json values = Json::parse(std::ifstream(Settings::instance().filePath()));
        auto t = std::chrono::steady_clock::now();
        const std::string text = values.dump(2);
        serialise.add(microsSince(t));
        const std::string copy = Settings::instance().filePath() + ".copy";
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
        write.add(microsSince(t));
        t = std::chrono::steady_clock::now();
        ::fsync(fd);
        sync.add(microsSince(t));
        ::close(fd);
        state.ResumeTiming();
    }
    ui.report(state);
    state.counters["on_disk_median_us"] = onDisk.median();
    state.counters["serialise_median_us"] = serialise.median();
    state.counters["write_median_us"] = write.median();
    state.counters["fsync_median_us"] = sync.median();
    state.counters["file_MB"] =
        static_cast<double>(QFile(QString::fromStdString(Settings::instance().filePath())).size()) / 1e6;
}
BENCHMARK(BM_PermissionSwitchWithFiveImages)->Iterations(21)->Unit(benchmark::kMillisecond);

// "Image Upload" from its creation until its grid of five images is drawn,
// with the Base64 decoding and the image decoding measured apart.
static void BM_ImageUploadGridDrawn(benchmark::State& state) {
    const BenchHome home;
    const auto images = fiveImages();
    Samples drawn;
    Samples base64;
    Samples decode;
    for (auto _ : state) {
        drawn.start();
        {
            ImageUploadWidget widget;
            widget.resize(600, 800);
            benchmark::DoNotOptimize(widget.grab());
        }
        drawn.stop();
        state.PauseTiming();
        auto t = std::chrono::steady_clock::now();
        std::vector<QByteArray> bytes;
        for (const auto& text : images)
            bytes.push_back(QByteArray::fromBase64(QByteArray::fromStdString(text)));
        base64.add(microsSince(t));
        t = std::chrono::steady_clock::now();
        for (const auto& b : bytes)
            benchmark::DoNotOptimize(QImage::fromData(b));
        decode.add(microsSince(t));
        state.ResumeTiming();
    }
    drawn.report(state);
    state.counters["base64_median_us"] = base64.median();
    state.counters["image_decode_median_us"] = decode.median();
}
BENCHMARK(BM_ImageUploadGridDrawn)->Iterations(7)->Unit(benchmark::kMillisecond);
