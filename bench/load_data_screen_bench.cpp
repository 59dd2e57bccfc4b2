#include "bench_support.h"

#include "controller/contact_controller.h"
#include "database/schema/catalogue_columns.h"
#include "database/sqlite_connection.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "model/contact_model.h"
#include "screens/load_backend_data_screen.h"
#include "screens/load_backend_widget/product_api_widget.h"
#include "screens/load_backend_widget/reference_api_widget.h"
#include "state/load_backend_widget/product_api_widget_state.h"
#include "state/load_backend_widget/reference_api_widget_state.h"
#include "state/load_backend_widget/reference_tab_kinds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCombos = 2000;
constexpr int kCustomers = 20000;

// The catalogue benchmarks' shop plus 2,000 combo components and 20,000
// customers, in one transaction on the given file.
void fillShop(const std::string& path) {
    SqliteConnection c(path);
    c.inTransaction(
        [](SqliteConnection& conn) {
            fillBenchCatalogue(conn);
            const std::string now = "2024-01-01T00:00:00.000";
            for (int i = 0; i < kCombos; ++i) {
                Json combo = Json::object();
                combo["product_id"] = i / 5 + 1;
                combo["variation_id"] = 90000 + i;
                combo["quantity"] = 1;
                combo["unit_id"] = 1;
                conn.insert("combo_variations", CatalogueColumns::comboVariations().row(combo, now),
                            ConflictRule::Replace);
            }
            for (int i = 1; i <= kCustomers; ++i) {
                const Contact contact = Contact::fromJson(Json{{"id", i},
                                                               {"business_id", 1},
                                                               {"type", "customer"},
                                                               {"name", "Customer " + std::to_string(i)},
                                                               {"mobile", "+9745500" + std::to_string(i)},
                                                               {"created_by", 1}});
                conn.insert("contacts", ContactController::columnValues(contact, false));
            }
            return 0;
        },
        Durability::Normal);
}

// The local store with the shop, at location 1. (SQL Server is not measured:
// the stand-in's strict tables refuse the catalogue fixture's local rows.)
class BenchShop {
public:
    BenchShop() {
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        Settings::instance().remove(SettingsKeys::selectedServer);
        AppGlobals::userRoles.clear();
        // Creates the schema, then lets the fixture write the file directly.
        TaskRunner::waitFor(DatabaseHelper::instance().database());
        DatabaseHelper::instance().closeAllForTests();
        fillShop(AppPaths::supportDir() + "/quorbel_pos.db");
    }
};

template <typename Done> void waitUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 10);
}

QPushButton* chip(LoadBackendDataScreen& screen, const char* title) {
    return screen.findChild<QPushButton*>(title);
}

// A screen shown at the first tab, its reading done.
std::unique_ptr<LoadBackendDataScreen> openScreen() {
    auto screen = std::make_unique<LoadBackendDataScreen>();
    screen->resize(1280, 800);
    screen->show();
    auto* first = qobject_cast<ReferenceApiWidget*>(screen->currentTab());
    waitUntil([&] { return !first->state()->isLoading(); });
    return screen;
}

// The chip tap to the first frame that shows the tab's list.
void chipTap(benchmark::State& state, const char* title) {
    const BenchHome home;
    const BenchShop shop;
    Samples samples;
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        if (timed)
            samples.start();
        chip(*screen, title)->click();
        if (auto* product = qobject_cast<ProductApiWidget*>(screen->currentTab()))
            waitUntil([&] { return !product->state()->isLoading(); });
        else if (auto* tab = qobject_cast<ReferenceApiWidget*>(screen->currentTab()))
            waitUntil([&] { return !tab->state()->isLoading(); });
        screen->grab(); // lays out and paints the frame
        if (timed)
            samples.stop();
    };
    once(false); // warm-up
    for (auto _ : state)
        once(true);
    samples.report(state);
}

void BM_LoadDataProductChip(benchmark::State& state) {
    chipTap(state, "Product");
}
BENCHMARK(BM_LoadDataProductChip)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_LoadDataContactChip(benchmark::State& state) {
    chipTap(state, "Contact");
}
BENCHMARK(BM_LoadDataContactChip)->Iterations(10)->Unit(benchmark::kMillisecond);

// Choosing 200 in the page-size drop-down to the first frame with 200 cards.
void BM_LoadDataPageSize200(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop;
    Samples samples;
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        chip(*screen, "Product")->click();
        auto* product = qobject_cast<ProductApiWidget*>(screen->currentTab());
        waitUntil([&] { return !product->state()->isLoading(); });
        screen->grab();
        if (timed)
            samples.start();
        product->pageSizeBox()->setCurrentIndex(3);
        emit product->pageSizeBox()->activated(3);
        waitUntil([&] { return !product->state()->isLoading(); });
        screen->grab();
        if (timed)
            samples.stop();
        if (product->productCards().size() != 200)
            state.SkipWithError("not 200 products listed");
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_LoadDataPageSize200)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same readings without a widget (store read and decoding only), so the
// rest of the time above is building and drawing the cards.
void BM_LoadDataReadOnly(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop;
    Samples samples;
    const auto once = [&](bool timed) {
        if (timed)
            samples.start();
        switch (state.range(0)) {
        case 0: { // product tab at 25
            ProductApiWidgetState products;
            TaskRunner::waitFor(products.loadAllData());
            break;
        }
        case 1: { // product tab at 200
            ProductApiWidgetState products;
            products.setPageSize(200);
            waitUntil([&] { return !products.isLoading(); });
            break;
        }
        default: { // contact tab
            ReferenceApiWidgetState contacts(ReferenceTabKinds::contacts);
            TaskRunner::waitFor(contacts.loadRecords());
            break;
        }
        }
        if (timed)
            samples.stop();
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
}
BENCHMARK(BM_LoadDataReadOnly)
    ->ArgName("tab")
    ->DenseRange(0, 2)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
