/*
 * Times a whole checkout and splits it into phases from the outside: a log sink notes when known
 * console lines appear, and a navigation callback notes the end. Credentials, token and catalogue
 * are set up once, and the warm-up and timed runs share them. Each run leaves its time points in
 * local variables, which the loop turns into samples before the next run replaces them.
 */
#include "bench_support.h"

#include "fake_back_office.h"
#include "sale_fixture.h"

#include "controller/sale_processing.h"
#include "database/sqlite/auth_requirements_sqlite.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

using SteadyClock = std::chrono::steady_clock;

Json tenLineCheckout() {
    Json map = Json::parse(R"({"locationId":1,"descriptions":{},"paymentMethod":"cash","amountReceived":"200",
        "change":0,"contact_id":1,"discount":0,"discountType":"fixed","finalTotal":200.0,"waiter_id":1,
        "serviceCharge":5.0,"shipping_address":"Zone 1","shipping_details":"","selectedServiceId":"1",
        "isFrom":"paid","print_invoice":true})");
    Json lines = Json::array();
    // Line n sells variation 100 + n at 10 + n, from "101" at 11 to "110" at 20.
    for (int n = 1; n <= 10; ++n)
        lines.push_back(
            Json{{"variationId", std::to_string(100 + n)}, {"quantity", 1.0}, {"price", 10.0 + n}});
    map["selectedVariations"] = lines;
    return map;
}

// Phase ends, found by the run's own console lines.
const std::map<std::string, std::string> kMarks = {
    {"📌 Final Generated Payload", "lookups_us"},
    {"📌 Updated Payload with New Invoice Number", "store_print_us"},
    {"✅ Sell posted successfully", "post_us"},
};

} // namespace

// One checkout of 10 lines (2 under warranty), type of service "1": from the
// call to the new sales screen, with the local store, a recording printer
// and the in-process fake back office.
static void BM_CheckoutTenLinesToNavigation(benchmark::State& state) {
    const BenchHome home;
    FakeBackOffice office;
    office.listen();
    TaskRunner::waitFor(AuthRequirementsSqlite().insertAuthData(
        office.baseUrl(), FakeBackOffice::demoClientId, FakeBackOffice::demoClientSecret));
    Settings::instance().setSealed(SettingsKeys::token, FakeBackOffice::demoToken);
    seedSaleCatalogue(10, {3, 7});
    SaleSeams seams;

    SteadyClock::time_point start;
    SteadyClock::time_point navigated;
    std::map<std::string, SteadyClock::time_point> marks;
    seams.onNavigate = [&] { navigated = SteadyClock::now(); };
    // Searching backwards from position 0 is a starts-with test. The prefixes must match the
    // logged text exactly, as a phase ends only at its line; if one appears twice, the later
    // moment counts.
    const int sink = Log::addSink([&](const std::string& line) {
        for (const auto& [prefix, name] : kMarks)
            if (line.rfind(prefix, 0) == 0)
                marks[name] = SteadyClock::now();
    });

    const auto once = [&] {
        marks.clear();
        start = SteadyClock::now();
        TaskRunner::waitFor(seams.checkout(tenLineCheckout()));
    };
    for (int i = 0; i < 10; ++i)
        once();

    std::map<std::string, Samples> phases;
    Samples total;
    const auto us = [](SteadyClock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    };
    for (auto _ : state) {
        once();
        total.add(us(navigated - start));
        SteadyClock::time_point previous = start;
        // The names must stand in the order the phases end, because each phase starts where the
        // previous one stopped. With marks at 400, 1500 and 2600 and navigation at 2700, the
        // phases are 400, 1100, 1100 and 100.
        for (const char* name : {"lookups_us", "store_print_us", "post_us"}) {
            phases[name].add(us(marks[name] - previous));
            previous = marks[name];
        }
        phases["mark_navigate_us"].add(us(navigated - previous));
    }
    // The sink writes to the local marks, so it has to go before they do.
    Log::removeSink(sink);
    total.report(state);
    for (auto& [name, samples] : phases)
        state.counters[name] = samples.median();
    // The office also served the ten warm-up runs, so one post per checkout makes 210.
    state.counters["sales_posted"] = static_cast<double>(office.requestsTo("/connector/api/sell").size());
}
BENCHMARK(BM_CheckoutTenLinesToNavigation)->Iterations(200)->Unit(benchmark::kMillisecond);
