#include "bench_support.h"

#include "database/sqlite_connection.h"
#include "helpers/app_globals.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/wait_for.h"
#include "screens/home_widget/cart_line_widget.h"
#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/home_screen.h"
#include "screens/home_widget/payment_setup_widget.h"
#include "screens/home_widget/product_list_widget.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/sale/sale_session.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The catalogue benchmarks' shop at location 1, without pictures: the
// fixture's addresses would be fetched (and fail) for every card.
class BenchShop {
public:
    BenchShop() {
        Settings::instance().remove(SettingsKeys::searchOnEnterOnly);
        AppGlobals::userRoles.clear();
        buildBenchShop([](SqliteConnection& conn) {
            conn.execute("UPDATE products SET image_url = NULL");
            // Single products, so that cards show prices and a tap adds
            // at once (a single product's card reads its first variation).
            conn.execute("UPDATE products SET type = 'single'");
        });
    }
};

// A key as the keyboard sends it, so the box reports an edit.
void typeKey(QLineEdit* box, QChar key) {
    QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(box, &release);
}

// Cards on show, and whether every one has its price.
std::pair<int, bool> cardsShown(HomeScreen& screen) {
    const auto names = screen.productPane()->findChildren<QLabel*>("CardName");
    bool priced = true;
    for (QLabel* name : names) {
        const auto* price = name->parentWidget()->findChild<QLabel*>("CardPrice");
        priced = priced && price && !price->text().isEmpty();
    }
    return {static_cast<int>(names.size()), priced};
}

bool allNamed(const std::vector<std::string>& prefix, HomeScreen& screen) {
    for (QLabel* name : screen.productPane()->findChildren<QLabel*>("CardName")) {
        bool matches = false;
        for (const auto& p : prefix)
            matches = matches || name->text().startsWith(QString::fromStdString(p));
        if (!matches)
            return false;
    }
    return true;
}

std::unique_ptr<HomeScreen> openScreen(std::optional<Json> orderEditMap = std::nullopt) {
    auto screen = std::make_unique<HomeScreen>(std::move(orderEditMap));
    screen->resize(1280, 800);
    screen->show();
    waitUntil([&] {
        const auto [count, priced] = cardsShown(*screen);
        return count == 25 && priced;
    });
    return screen;
}

// A five-letter name typed one key per 50 ms, searching per keystroke: from
// the last key to that key's own answer on show, 25 cards of that name with
// their prices. "Kara" already lists the same 25 cards, so waiting for the
// cards alone could end on an earlier key's answer; that earlier moment is
// kept as a counter.
void BM_HomeSearchTyped(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop;
    Samples samples;
    Samples cardsFirstShown;
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        QLineEdit* search = screen->productPane()->filter()->searchBox();
        const ProductListWidgetState& list = screen->productPane()->state();
        const QString word = "Karak";
        int listBefore = 0;
        for (int i = 0; i < word.size(); ++i) {
            if (i > 0)
                pause(50);
            if (timed && i == word.size() - 1)
                samples.start();
            listBefore = list.listNumber();
            typeKey(search, word[i]);
        }
        const auto lastKey = std::chrono::steady_clock::now();
        const auto karakShown = [&] {
            const auto [count, priced] = cardsShown(*screen);
            return count == 25 && priced && allNamed({"Karak"}, *screen);
        };
        waitUntil(karakShown);
        if (timed)
            cardsFirstShown.add(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - lastKey).count());
        waitUntil([&] { return list.listNumber() > listBefore && !list.isLoading() && karakShown(); });
        screen->grab();
        if (timed)
            samples.stop();
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
    state.counters["cards_first_shown_us"] = cardsFirstShown.median();
}
BENCHMARK(BM_HomeSearchTyped)->Iterations(10)->Unit(benchmark::kMillisecond);

// 20 lines in the cart, a card tapped: until the new line shows its name
// and the sub total is reported.
void BM_HomeTapWith20Lines(benchmark::State& state) {
    const BenchHome home;
    const BenchShop shop;
    Samples samples;
    Samples toCart;
    const auto once = [&](bool timed) {
        Json lines = Json::array();
        for (int i = 0; i < 20; ++i) // the second variation of products 1 to 20
            lines.push_back(Json{{"variationId", 5 * i + 2}, {"price", 12.5}, {"quantity", 1.0}});
        auto screen = openScreen(Json{{"products", lines}, {"contact_id", 1}});
        waitUntil([&] {
            auto* last = screen->findChild<CartLineWidget*>("CartLine19");
            auto* name = last ? last->findChild<QPushButton*>("LineName") : nullptr;
            return name && !name->text().isEmpty() && screen->paymentPane()->subTotal() == 250.0;
        });
        screen->grab();
        auto* card =
            qobject_cast<QPushButton*>(screen->productPane()->findChild<QLabel*>("CardName")->parentWidget());
        const auto begin = std::chrono::steady_clock::now();
        card->click();
        waitUntil([&] { return screen->state().session().lineCount() == 21; });
        const auto added = std::chrono::steady_clock::now();
        waitUntil([&] {
            auto* line = screen->findChild<CartLineWidget*>("CartLine20");
            auto* name = line ? line->findChild<QPushButton*>("LineName") : nullptr;
            return name && !name->text().isEmpty() && screen->paymentPane()->subTotal() == 262.5;
        });
        screen->grab();
        const auto end = std::chrono::steady_clock::now();
        if (timed) {
            samples.add(std::chrono::duration<double, std::micro>(end - begin).count());
            toCart.add(std::chrono::duration<double, std::micro>(added - begin).count());
        }
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
    state.counters["tap_to_cart_us"] = toCart.median();
}
BENCHMARK(BM_HomeTapWith20Lines)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
