/*
 * Measures what a customer receipt of ten lines costs, first as a whole and then split into
 * drawing, layout, a PNG round trip and encoding. A fixture puts the pictures, waiter, table and
 * type of service into the settings and the local store, and the sale refers to those records by
 * id. Building the receipt gives a ticket of operations, which the encoder then takes. The second
 * benchmark builds one ticket and works on its pictures again, so the fixture must exist before a
 * receipt is built and the ticket must outlive the pictures taken from it.
 */
#include "bench_support.h"

#include "controller/store_ticket_lookups.h"
#include "controller/table_controller.h"
#include "controller/type_of_service_controller.h"
#include "controller/waiter_controller.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "printing/arabic_text.h"
#include "printing/customer_receipt.h"
#include "printing/escpos_encoder.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Returns a noise picture as the Base64 text of a PNG. The generator has a fixed seed, so calls
// with the same size draw the same pixels in each run.
std::string pngBase64(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // About one pixel in four is dark (20) and the rest are light (235).
            const int v = (random() % 4 == 0) ? 20 : 235;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// Ten lines, each with an Arabic name and a warranty; waiter, table and type
// of service in the local store; logo and footer 384 x 120; every total
// line on.
Json tenLineSale() {
    // The loop below indexes this up to 9, so it needs a name for each of the ten lines.
    const char* arabic[] = {"شاورما دجاج", "برجر لحم",     "شاي كرك",  "عصير برتقال", "كنافة بالجبن",
                            "فلافل",       "حمص بالطحينة", "مندي لحم", "قهوة عربية",  "سلطة فتوش"};
    Json products = Json::array();
    // The quantities run 1, 2, 3 and start again: n = 4 gives 1 + 4 % 3 = 2.
    for (int n = 0; n < 10; ++n)
        products.push_back(Json{{"product_name", "Product " + std::to_string(n + 1)},
                                {"variation_name", "Large"},
                                {"quantity", 1 + n % 3},
                                {"unit_price", 12.5},
                                {"unit_price_inc_tax", 11.25},
                                {"warranty_duration", "6 Months"},
                                {"product_name_arabic", QByteArray(arabic[n]).toBase64().toStdString()}});
    // The ids 2, 5 and 12 are those of the service, waiter and table that ReceiptHome stores;
    // change them in both places, or the sale points at records the fixture did not add.
    return Json{{"sells", Json{{"invoice_no", "W00042"},
                               {"contact_id", 1},
                               {"pay_method_label", "Cash"},
                               {"types_of_service_id", 2},
                               {"res_waiter_id", 5},
                               {"res_table_id", 12},
                               {"payments", Json::array({Json{{"amountReceived", 300}}})},
                               {"discount_amount", 0},
                               {"final_total", 225.0},
                               {"products", products}}}};
}

// Holds the surroundings of a receipt for as long as it lives. Members are built before the
// constructor's body runs, so the BenchHome is in place before the first setting is written.
class ReceiptHome {
public:
    ReceiptHome() {
        Settings& settings = Settings::instance();
        settings.setStringList(SettingsKeys::imageBase64List, {pngBase64(384, 120)});
        settings.setString(SettingsKeys::greetingImage, pngBase64(384, 120));
        settings.setString(SettingsKeys::companyName, "Cafe مقهى");
        TypeOfService service;
        service.id = 2;
        service.name = "Dine In";
        WaiterModel waiter;
        waiter.id = 5;
        waiter.firstName = "Ahmed";
        TableModel table;
        table.id = 12;
        table.name = "T12";
        TaskRunner::waitFor(TypeOfServiceController().addTypeOfService(service));
        TaskRunner::waitFor(WaiterController().addWaiter(waiter));
        TaskRunner::waitFor(TableController().addTable(table));
    }
private:
    QuietConsole m_quiet;
    BenchHome m_home;
};

// Blocks until the asynchronous build is done, so a caller's timing covers all of it, the making
// of the sale included.
EscPosTicket buildReceipt() {
    CustomerReceipt receipt(StoreTicketLookups::shared());
    return TaskRunner::waitFor(receipt.build(tenLineSale(), ""));
}

// Collects the pictures that carry a source text, since the parts benchmark needs that text to
// draw them again. The pointers refer to the ticket's own operations and are not owned.
std::vector<const EscPosOp::Image*> drawnLines(const EscPosTicket& ticket) {
    std::vector<const EscPosOp::Image*> lines;
    for (const auto& operation : ticket.operations())
        if (const auto* picture = std::get_if<EscPosOp::Image>(&operation);
            picture && !picture->source.empty())
            lines.push_back(picture);
    return lines;
}

// Works the text size back from the picture's height: 45 gives 50, any other height 35. Drawing
// and layout both use it, so their times can be compared.
double sizeOf(const EscPosOp::Image& line) {
    return line.image.height() == 45 ? 50 : 35;
}

} // namespace

// The whole receipt: look-ups, drawn lines and encoding.
static void BM_ReceiptGenerate(benchmark::State& state) {
    const ReceiptHome home;
    for (int i = 0; i < 5; ++i) // warm-up: fonts, styles, the database worker
        benchmark::DoNotOptimize(EscPosEncoder().encode(buildReceipt()));
    Samples samples;
    for (auto _ : state) {
        samples.start();
        benchmark::DoNotOptimize(EscPosEncoder().encode(buildReceipt()));
        samples.stop();
    }
    samples.report(state);
    // Built once more after the loop, so the count adds nothing to the samples.
    state.counters["drawn_lines"] = static_cast<double>(drawnLines(buildReceipt()).size());
}
BENCHMARK(BM_ReceiptGenerate)->Iterations(60)->Unit(benchmark::kMillisecond);

// Its parts, on the same receipt: the drawn lines whole (layout and paint),
// their layout alone, a PNG round trip of their pictures, and the encoding.
static void BM_ReceiptParts(benchmark::State& state) {
    const ReceiptHome home;
    const EscPosTicket ticket = buildReceipt();
    const auto lines = drawnLines(ticket);
    Samples drawn, layout, png, encode;
    // One pass over the four parts. With keep false the work runs in full but adds no sample,
    // which keeps the five warm-up passes out of the medians. A sample covers all drawn lines
    // together, not a single one.
    auto measure = [&](bool keep) {
        auto timed = [keep](Samples& samples, const auto& work) {
            const auto start = std::chrono::steady_clock::now();
            work();
            if (keep)
                samples.add(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                        .count());
        };
        timed(drawn, [&] {
            for (const auto* line : lines)
                benchmark::DoNotOptimize(ArabicText::render(line->source, line->image.height(),
                                                            ArabicText::Align::left, sizeOf(*line)));
        });
        timed(layout, [&] {
            for (const auto* line : lines)
                benchmark::DoNotOptimize(ArabicText::lineCount(line->source, sizeOf(*line)));
        });
        timed(png, [&] {
            for (const auto* line : lines) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                line->image.save(&buffer, "PNG");
                QImage back;
                back.loadFromData(bytes, "PNG");
                benchmark::DoNotOptimize(back);
            }
        });
        // The ticket was built beforehand, so building it is not part of this time.
        timed(encode, [&] { benchmark::DoNotOptimize(EscPosEncoder().encode(ticket)); });
    };
    for (int i = 0; i < 5; ++i)
        measure(false);
    for (auto _ : state)
        measure(true);
    state.counters["drawn_lines_us"] = drawn.median();
    state.counters["layout_us"] = layout.median();
    // The drawn lines skip the PNG round trip; this is what it would add.
    state.counters["png_roundtrip_us"] = png.median();
    // Painting is not timed by itself; it is what remains of drawing after layout, so medians of
    // 900 and 300 would give 600. The two come from separate calls, hence only approximate.
    state.counters["paint_us_approx"] = drawn.median() - layout.median();
    state.counters["encode_us"] = encode.median();
}
BENCHMARK(BM_ReceiptParts)->Iterations(60)->Unit(benchmark::kMillisecond);
