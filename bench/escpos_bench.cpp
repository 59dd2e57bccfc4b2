/*
 * Measures how long the encoder takes to turn a receipt into printer bytes. The ticket, pictures
 * included, is built once before the loop, so a sample covers encoding alone. Its contents are
 * fixed, picture noise too, which keeps times and byte counts comparable from run to run.
 */
#include "bench_support.h"

#include "printing/escpos_encoder.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Pictures with the texture of rendered text: runs of dark and light pixels.
QImage textLikePicture(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each pixel is drawn on its own, about one in four dark, so light runs average four
            // pixels. The generator's sequence is set by the C++ standard, so a seed gives the
            // same picture everywhere.
            const int v = (random() % 4 == 0) ? 20 : 235;
            line[x] = qRgb(v, v, v);
        }
    }
    return image;
}

// A customer receipt's worth of operations: 40 texts and rows (some cells
// continue on a second line) and four pictures (three rendered lines of
// 600 x 30 and a 384 x 120 logo).
EscPosTicket syntheticTicket() {
    EscPosTicket ticket;
    ticket.text(" Reprint ",
                {.align = EscPosAlign::center, .bold = true, .reverse = true, .width = 2, .height = 2});
    ticket.image(textLikePicture(384, 120, 1), EscPosAlign::center);
    for (int i = 0; i < 3; ++i)
        ticket.image(textLikePicture(600, 30, 2 + i));
    ticket.row({{"Waiter: Ahmed", 6}, {"Table: 12", 6}});
    ticket.row({{"Item", 6}, {"Qty", 2}, {"Price", 2}, {"Total", 2}});
    for (int i = 0; i < 29; ++i) {
        // Rows 0, 3, up to 27 get the long name, 10 of the 29; the other 19 fit the short one. The
        // cell widths add up to 12 in both, as in the header row.
        if (i % 3 == 0)
            ticket.row({{"Chicken Shawarma Sandwich Extra Garlic - Large " + std::to_string(i), 6},
                        {"2", 2},
                        {"12.50", 2},
                        {"25.00", 2}});
        else
            ticket.row({{"Karak Tea - Small", 6}, {"1", 2}, {"3.00", 2}, {"3.00", 2}});
    }
    const char* totals[] = {"Total Items: 29",
                            "Total Qty: 40",
                            "Subtotal: QR 410.00",
                            "Discount: QR 0.00",
                            "Amount Received: QR 500.00",
                            "Total : QR 410.00",
                            "Change Return: QR 90.00",
                            "Thank you"};
    for (const char* line : totals)
        ticket.text(line, {.bold = true});
    ticket.feed(2).pulse().cut();
    return ticket;
}

} // namespace

static void BM_EncodeReceipt(benchmark::State& state) {
    const BenchHome home;
    const EscPosTicket ticket = syntheticTicket();
    const EscPosEncoder encoder;
    // These 200 rounds go unrecorded, so first-call costs stay out of the median and the 90th
    // percentile.
    for (int i = 0; i < 200; ++i) // warm-up
        benchmark::DoNotOptimize(encoder.encode(ticket));
    Samples samples;
    for (auto _ : state) {
        samples.start();
        benchmark::DoNotOptimize(encoder.encode(ticket));
        samples.stop();
    }
    samples.report(state);
    // Encodes once more after the loop to learn the size, so that counting bytes adds nothing to
    // the samples.
    state.counters["bytes"] = static_cast<double>(encoder.encode(ticket).size());
}
BENCHMARK(BM_EncodeReceipt)->Iterations(2000)->Unit(benchmark::kMicrosecond);
