#include "bench_support.h"
// Header only, shared with the tests' key scripts.
#include "../tests/support/fixtures/scanner_keys.h"

#include "database/schema/code_queries.h"
#include "database/sqlite/product_search_index.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "database/sqlite_connection.h"
#include "helpers/app_globals.h"
#include "helpers/clock.h"
#include "helpers/date_time.h"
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
#include "state/home_widget/scan_burst.h"
#include "state/home_widget/scan_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The sales screen's shop: `size` products at location 1, named after the
// catalogue benchmarks' shop words (two of them Arabic) and numbered, single
// (a card shows its price, a tap adds at once), without pictures (the
// fixture's addresses would be fetched, and fail, for every card), five
// variations each at 12.50; one product's SKU is a 13-digit barcode
// (scannedSku). Made by statements in one transaction, so that 100,000
// products take seconds; the search index is filled as at a start.
class BenchShop {
public:
    static constexpr const char* scannedSku = "4800001234511";
    static constexpr long long scannedProductId = 4321;
    // A variation sold by weight: its sub-SKU is a scale label's item code.
    static constexpr const char* weighedSubSku = "777";
    static constexpr long long weighedVariationId = 101;

    explicit BenchShop(long long size) {
        Settings::instance().remove(SettingsKeys::searchOnEnterOnly);
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
        Settings::instance().remove(SettingsKeys::selectedServer);
        AppGlobals::userRoles.clear();
        Database* db = TaskRunner::waitFor(DatabaseHelper::instance().database());
        TaskRunner::waitFor(fill(db, size));
    }

private:
    static QCoro::Task<void> fill(Database* db, long long size) {
        auto write = [size](SqliteConnection& c) {
            static const char* const words =
                "'Karak','Chai','Coffee','Latte','Mocha','Juice','Water','Cola','Lemon','Mint','Shawarma',"
                "'Falafel','Hummus','Burger','Pizza','Pasta','Salad','Soup','Rice','Biryani','Kebab','Tikka',"
                "'Naan','Paratha','Samosa','Cake','Cookie','Donut','Muffin','Brownie','Ice','Shake','"
                "Smoothie',"
                "'Tea','Espresso','Cappuccino','Bread','Cheese','Egg','Omelette','Fries','Nuggets','Wrap',"
                "'Sandwich','Toast','Waffle','Pancake','Croissant','تمر','حلاوة'";
            c.execute(std::string("CREATE TEMP TABLE words AS SELECT key AS i, value AS w FROM json_each("
                                  "json_array(") +
                      words + "))");
            c.execute("WITH RECURSIVE n(p) AS (SELECT 1 UNION ALL SELECT p + 1 FROM n WHERE p < ?) "
                      "INSERT INTO products (id, name, business_id, type, enable_stock, alert_quantity, sku, "
                      "barcode_type, product_custom_field1, product_description, created_by, is_inactive, "
                      "not_for_selling, brand_id, unit_id, category_id, created_at, updated_at) "
                      "SELECT p, w || ' ' || p, 1, 'single', 1, 0.0, printf('SKU-%06d', p), 'C128', "
                      "'2YPYsdmD', '', 1, 0, 0, p % 20, 1, p % 12, '2024-01-01T00:00:00.000', "
                      "'2024-01-01T00:00:00.000' FROM n JOIN words ON words.i = p % 50",
                      {size});
            c.execute("INSERT INTO product_locations (id, product_id, location_id) "
                      "SELECT id * 10 + 1, id, 1 FROM products");
            c.execute("WITH RECURSIVE v(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM v WHERE k < 4) "
                      "INSERT INTO product_variations (id, product_id, template_name, variation_id, "
                      "variation_name, sub_sku, dpp_inc_tax, sp_inc_tax, created_at, updated_at) "
                      "SELECT (id - 1) * 5 + k + 1, id, 'Size', (id - 1) * 5 + k + 1, 'Size ' || k, "
                      "printf('SUB-%07d', (id - 1) * 5 + k + 1), 8.0, 12.5, '2024-01-01T00:00:00.000', "
                      "'2024-01-01T00:00:00.000' FROM products, v ORDER BY 1");
            c.execute("DROP TABLE words");
            c.execute("UPDATE products SET sku = ? WHERE id = ?", {scannedSku, scannedProductId});
            c.execute("UPDATE product_variations SET sub_sku = ? WHERE id = ?",
                      {weighedSubSku, weighedVariationId});
            ProductSearchIndex::rebuild(c);
        };
        co_await db->transaction(std::move(write));
    }
};

void productCounts(benchmark::internal::Benchmark* b) {
    b->Arg(20000)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
}

// Enough samples for a p90 that is not the slowest sample.
void scanCounts(benchmark::internal::Benchmark* b) {
    b->Arg(20000)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
}

// A key as the keyboard sends it, stamped with the time it is made, so the
// box reports an edit.
void typeKey(QLineEdit* box, QChar key, int code = 0) {
    const auto stamp = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF) | 1;
    const int sent = code ? code : key.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, sent, Qt::NoModifier, QString(key));
    press.setTimestamp(stamp);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, sent, Qt::NoModifier, QString(key));
    release.setTimestamp(stamp);
    QCoreApplication::sendEvent(box, &release);
}

// The box emptied as a cashier does, all of it selected and erased, so the
// box reports an edit (clear() does not, and the list would stay as it was).
void eraseBox(QLineEdit* box) {
    box->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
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

// Paint events a widget receives while it lives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Paints what is waiting to be painted, now: widgets ask for a repaint by a
// posted update request.
void flushPaint() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

std::unique_ptr<HomeScreen> openScreen(std::optional<Json> orderEditMap = std::nullopt,
                                       int* paints = nullptr) {
    auto screen = std::make_unique<HomeScreen>(std::move(orderEditMap));
    const PaintCount count(screen.get());
    screen->resize(1280, 800);
    screen->show();
    waitUntil([&] {
        const auto [cards, priced] = cardsShown(*screen);
        return cards == 25 && priced;
    });
    flushPaint();
    if (paints)
        *paints = count.paints;
    return screen;
}

// The screen built and shown until its 25 first cards show their prices,
// that frame painted; `paints` is how many times the screen was painted.
void BM_HomeFirstFrame(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    Samples samples;
    Samples paints;
    const auto once = [&](bool timed) {
        int painted = 0;
        const auto start = std::chrono::steady_clock::now();
        auto screen = openScreen(std::nullopt, &painted);
        if (timed) {
            samples.add(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            paints.add(painted);
        }
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
    state.counters["paints"] = paints.median();
}
BENCHMARK(BM_HomeFirstFrame)->Apply(productCounts);

// The plain program beside the screen's figures: the same file read through
// SQLite's C API, with the screen's own statements, into plain widgets.
class PlainReader {
public:
    PlainReader() {
        sqlite3_open_v2(AppPaths::file(DatabaseHelper::fileName).c_str(), &m_db, SQLITE_OPEN_READONLY,
                        nullptr);
        // The search's statements fold through the program's own function.
        SqliteConnection::addFunctions(m_db);
    }
    ~PlainReader() {
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    PlainReader(const PlainReader&) = delete;
    PlainReader& operator=(const PlainReader&) = delete;

    // Name and price of each product the statement gives, the price that of
    // its first variation.
    std::vector<std::pair<QString, QString>> cards(const std::string& sql, const SqlArgs& args) {
        sqlite3_stmt* st = prepare(sql);
        bind(st, args);
        std::vector<std::pair<QString, QString>> out;
        sqlite3_stmt* price = prepare("SELECT sp_inc_tax FROM product_variations WHERE product_id = ? "
                                      "ORDER BY id LIMIT 1");
        while (sqlite3_step(st) == SQLITE_ROW) {
            sqlite3_bind_int64(price, 1, sqlite3_column_int64(st, 0));
            const double value = sqlite3_step(price) == SQLITE_ROW ? sqlite3_column_double(price, 0) : 0;
            sqlite3_reset(price);
            out.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                             QString::number(value, 'f', 2));
        }
        sqlite3_reset(st);
        return out;
    }
    // The first column of the statement's first row; 0 when it gives none.
    long long firstId(const std::string& sql, const SqlArgs& args) {
        sqlite3_stmt* st = prepare(sql);
        bind(st, args);
        const long long id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        return id;
    }
    // A variation's name and price.
    std::pair<QString, double> variation(long long id) {
        sqlite3_stmt* st =
            prepare("SELECT products.name, product_variations.sp_inc_tax FROM product_variations "
                    "JOIN products ON products.id = product_variations.product_id "
                    "WHERE product_variations.id = ?");
        sqlite3_bind_int64(st, 1, id);
        std::pair<QString, double> out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                   sqlite3_column_double(st, 1)};
        sqlite3_reset(st);
        return out;
    }

private:
    static void bind(sqlite3_stmt* st, const SqlArgs& args) {
        for (size_t i = 0; i < args.size(); ++i) {
            const Json& a = args[i];
            if (a.is_number_integer())
                sqlite3_bind_int64(st, int(i + 1), a.get<long long>());
            else if (a.is_null())
                sqlite3_bind_null(st, int(i + 1));
            else
                sqlite3_bind_text(st, int(i + 1), a.get_ref<const std::string&>().c_str(), -1,
                                  SQLITE_TRANSIENT);
        }
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        m_statements.push_back(st);
        return st;
    }

    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// A plain window of a search box over a grid of 25 cards (name and price).
class PlainGrid : public QWidget {
public:
    PlainGrid() {
        auto* column = new QVBoxLayout(this);
        m_search = new QLineEdit(this);
        column->addWidget(m_search);
        auto* grid = new QGridLayout();
        for (int i = 0; i < 25; ++i) {
            auto* card = new QPushButton(this);
            card->setMinimumSize(150, 90);
            auto* lines = new QVBoxLayout(card);
            m_names.push_back(new QLabel(card));
            m_prices.push_back(new QLabel(card));
            lines->addWidget(m_names.back());
            lines->addWidget(m_prices.back());
            grid->addWidget(card, i / 5, i % 5);
        }
        column->addLayout(grid, 1);
        resize(1280, 800);
    }
    void fill(const std::vector<std::pair<QString, QString>>& cards) {
        for (size_t i = 0; i < m_names.size(); ++i) {
            m_names[i]->setText(i < cards.size() ? cards[i].first : QString());
            m_prices[i]->setText(i < cards.size() ? cards[i].second : QString());
        }
    }
    QLineEdit* search() const { return m_search; }

private:
    QLineEdit* m_search;
    std::vector<QLabel*> m_names;
    std::vector<QLabel*> m_prices;
};

// The plain first frame: the first 25 products read and shown in a new window.
void BM_HomeFirstFramePlain(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    Samples samples;
    const SqlArgs args{1, 25};
    for (auto _ : state) {
        samples.start();
        PlainReader reader;
        PlainGrid grid;
        const PaintCount count(&grid);
        grid.fill(reader.cards(ProductSqlite::productsStatement(false, true), args));
        grid.show();
        waitUntil([&] { return count.paints > 0; });
        flushPaint();
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_HomeFirstFramePlain)->Apply(productCounts);

// A fast typist's pace. Keys 60 ms apart or closer are a scanner's run, and
// six or more of them a code, which the screen rings up (or offers to add)
// in place of searching for it.
constexpr int typedKeyMs = 80;
// How long a text's answer may take before the run is given up as failed.
constexpr int answerLimitMs = 10'000;

// Types the text one key per typedKeyMs, searching per keystroke, and waits
// for the last key's own answer: the store's rows for the whole text on show
// as cards with their prices. Gives the time from the last key to that
// answer, or nothing when it did not come within answerLimitMs.
std::optional<double> lastKeyToAnswer(HomeScreen& screen, const QString& text) {
    QLineEdit* search = screen.productPane()->filter()->searchBox();
    const ProductListWidgetState& list = screen.productPane()->state();
    std::vector<QString> expected;
    for (const Row& row :
         TaskRunner::waitFor(ProductSqlite().searchProducts(std::nullopt, std::nullopt, text.toStdString())))
        expected.push_back(QString::fromStdString(row["name"].get<std::string>()));
    int listBefore = 0;
    std::chrono::steady_clock::time_point lastKey;
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0)
            pause(typedKeyMs);
        listBefore = list.listNumber();
        lastKey = std::chrono::steady_clock::now();
        typeKey(search, text[i]);
    }
    const bool answered = waitAtMost(
        [&] {
            if (list.listNumber() <= listBefore || list.isLoading())
                return false;
            const auto names = screen.productPane()->findChildren<QLabel*>("CardName");
            const auto [cards, priced] = cardsShown(screen);
            if (!priced || static_cast<size_t>(cards) != expected.size())
                return false;
            for (QLabel* name : names)
                if (std::find(expected.begin(), expected.end(), name->text()) == expected.end())
                    return false;
            return true;
        },
        answerLimitMs);
    if (!answered)
        return std::nullopt;
    flushPaint();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - lastKey).count();
}

// Texts a cashier types, each from an empty box: a 3-character text that
// matches thousands at 100,000 products, a rare 4-character code and an
// Arabic word (a fiftieth of the shop).
const struct NamedText {
    const char* counter;
    const char* text;
} namedTexts[] = {{"kar_us", "kar"},
                  {"code_7777_us", "7777"},
                  {"arabic_us", "تمر"},
                  // "S" is answered by the names that begin with it; "SK", "SKU",
                  // "SKU-", "SKU-0" and "SKU-01" (10,000 candidates or more, at
                  // 20,000 products as at 100,000) fall back to the plain statement,
                  // which reads the whole catalogue; "SKU-012" on are narrowed. Typed
                  // at a scanner's pace the nine keys would be a code, not a search.
                  {"fallback_prefixes_us", "SKU-01234"},
                  // No name begins with "a" or "ab" and "en": those fall back too,
                  // and the whole text finds nothing (the "Add Product" offer is
                  // hidden here).
                  {"ab_dash_us", "ab-"},
                  {"ent_us", "ent"}};

// "Karak" typed one key per typedKeyMs, searching per keystroke: from the last
// key to that key's own answer on show, 25 cards of that name with their
// prices ("Kara" already lists the same 25 cards, so the answer is told by
// the list's number); beside it the named texts, each typed into an empty box.
void BM_HomeSearchTyped(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    AppGlobals::userRoles = {"addNewProduct"};
    Samples samples;
    std::vector<Samples> named(std::size(namedTexts));
    // False, the run given up, when an answer did not come in time.
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        const std::optional<double> karak = lastKeyToAnswer(*screen, "Karak");
        if (!karak) {
            state.SkipWithError("\"Karak\" got no answer in time");
            return false;
        }
        for (size_t i = 0; i < std::size(namedTexts); ++i) {
            const ProductListWidgetState& list = screen->productPane()->state();
            const int listBefore = list.listNumber();
            eraseBox(screen->productPane()->filter()->searchBox());
            const std::optional<double> us =
                waitAtMost(
                    [&] {
                        return list.listNumber() > listBefore && !list.isLoading() &&
                               cardsShown(*screen).first == 25;
                    },
                    answerLimitMs)
                    ? lastKeyToAnswer(*screen, QString::fromUtf8(namedTexts[i].text))
                    : std::nullopt;
            if (!us) {
                state.SkipWithError((std::string(namedTexts[i].text) + " got no answer in time").c_str());
                return false;
            }
            if (timed)
                named[i].add(*us);
        }
        if (timed)
            samples.add(*karak);
        return true;
    };
    bool answered = once(false);
    for (auto _ : state)
        if (answered)
            answered = once(true);
    AppGlobals::userRoles.clear();
    samples.report(state);
    for (size_t i = 0; i < std::size(namedTexts); ++i)
        state.counters[namedTexts[i].counter] = named[i].median();
}
BENCHMARK(BM_HomeSearchTyped)->Apply(productCounts);

// The plain keystroke: the screen's own statement for the whole text read
// and its cards shown in a plain window already open; per named text too.
void BM_HomeSearchTypedPlain(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    PlainReader reader;
    PlainGrid grid;
    grid.show();
    const PaintCount count(&grid);
    const auto answer = [&](const char* text) {
        // From a grid of placeholders, painted: a text whose cards are those
        // on show ("kar" after "karak"), or that finds nothing after a text
        // that found nothing, would change no label, and the wait would end
        // only with the box's next cursor blink.
        grid.fill(std::vector<std::pair<QString, QString>>(25, {QStringLiteral("…"), QStringLiteral("…")}));
        const int blank = count.paints;
        waitUntil([&] { return count.paints > blank; });
        flushPaint();
        const auto start = std::chrono::steady_clock::now();
        const ProductSqlite::Statement statement = ProductSqlite::searchStatement(
            1, std::nullopt, std::nullopt, text, ProductSearchIndex::narrows(text));
        grid.fill(reader.cards(statement.sql, statement.args));
        const int before = count.paints;
        waitUntil([&] { return count.paints > before; });
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    Samples samples;
    std::vector<Samples> named(std::size(namedTexts));
    for (auto _ : state) {
        samples.add(answer("karak"));
        for (size_t i = 0; i < std::size(namedTexts); ++i)
            named[i].add(answer(namedTexts[i].text));
    }
    samples.report(state);
    for (size_t i = 0; i < std::size(namedTexts); ++i)
        state.counters[namedTexts[i].counter] = named[i].median();
}
BENCHMARK(BM_HomeSearchTypedPlain)->Apply(productCounts);

// A code as a scanner sends it, and the line it is to ring up.
struct ScannedCode {
    const char* keys;
    long long variationId;
    double quantity;
};

// A code whose line has not appeared this long after its last key (or its
// Return) is lost: a cashier waits that long, then scans it again.
constexpr std::chrono::milliseconds lineLimit(2000);

// A stamp as the window system gives one: the milliseconds of the program's
// clock (KeyTime reads them against it) in 32 bits, 0 meaning none.
quint64 stampAt(DateTime at) {
    const auto stamp = static_cast<std::uint32_t>(at.microsSinceEpoch() / 1000);
    return stamp == 0 ? 1 : stamp;
}

// A keyboard-emulating scanner on a thread of its own: each key posted to
// the search box, stamped with the time it was made, Shift pressed before
// each capital, the next code 0.3 s after a code's last key (or Return).
// Its gaps are uneven: within ±20 % of the code's pace, every fourth one
// stretched to 70 ms. The window system hands each key on 0 to 20 ms after
// it was made (the key after a stretched gap 20 ms late), never before the
// key before it. It keeps its own time whatever the main thread is doing,
// so keys made while the till is busy wait for it as a scanner's do; a key
// posted late keeps the stamp of when it was made. It touches no widget:
// the main thread runs the event loop and the screen.
//
// On a loaded machine the thread itself wakes late, so a key may be posted
// later than planned: each key's actual post time is kept, and a code any
// of whose keys was posted more than handOverMs + handOverToleranceMs after
// it was made is late, the machine's doing and not the program's.
class ScannerThread {
public:
    static constexpr int widestGapMs = 70;
    static constexpr int handOverMs = 20;
    // The rule ends a run endMs (maxGapMs + handOverMs) after its last key's
    // stamp, and joins keys up to maxGapMs apart: a key made widestGapMs
    // after the one before still reaches the till before the run's end when
    // posted up to maxGapMs - widestGapMs later than handOverMs. Later than
    // that the program cannot be asked to join it.
    static constexpr int handOverToleranceMs = ScanBurst::maxGapMs - widestGapMs;
    static_assert(handOverMs == ScanRun::handOverMs, "the bench hands keys on as late as the rule allows");

    // A key as it was actually handed on.
    struct Posted {
        std::chrono::steady_clock::time_point made;
        std::chrono::steady_clock::time_point posted;
        QString text; // empty for Shift
        int key;
    };
    // Code i's keys as posted so far, and the worst lateness and widest gap
    // between posts among them.
    struct CodeTiming {
        std::vector<Posted> keys;
        std::chrono::microseconds worstLate{0};
        std::chrono::microseconds widestPostGap{0};
        bool late() const { return worstLate > std::chrono::milliseconds(handOverMs + handOverToleranceMs); }
    };

    // Each code at its own pace (ms a key), the same gaps and hand-overs
    // every time (a fixed seed).
    ScannerThread(QObject* box, const std::vector<ScannedCode>& codes, const std::vector<int>& paceMs,
                  bool withReturn)
        : m_box(box), m_lastKeyAt(codes.size()), m_timing(codes.size()) {
        std::mt19937 draw(76);
        std::int64_t atUs = 50'000;
        std::int64_t postedUs = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::vector<StampedKeys::ScannerKey> keys = StampedKeys::unevenScan(
                codes[i].keys, paceMs[i % paceMs.size()], widestGapMs, handOverMs, withReturn, draw);
            for (size_t k = 0; k < keys.size(); ++k) {
                postedUs = std::max(postedUs, atUs + keys[k].reachesUs);
                m_keys.push_back({atUs + keys[k].madeUs, postedUs, keys[k].key, keys[k].text,
                                  keys[k].modifiers, static_cast<int>(i), k + 1 == keys.size()});
            }
            atUs += keys.back().madeUs + 300'000;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ScannerThread() { m_thread.join(); }
    ScannerThread(const ScannerThread&) = delete;
    ScannerThread& operator=(const ScannerThread&) = delete;

    // When code i's last key (or its Return) was made, once it was.
    std::optional<std::chrono::steady_clock::time_point> lastKeyAt(size_t i) const {
        const std::lock_guard lock(m_mutex);
        return m_lastKeyAt[i];
    }
    CodeTiming timing(size_t i) const {
        const std::lock_guard lock(m_mutex);
        return m_timing[i];
    }
    // The last code whose first key has been posted, if any.
    std::optional<size_t> codeUnderway() const {
        const std::lock_guard lock(m_mutex);
        return m_underway;
    }

private:
    struct Key {
        std::int64_t atUs;     // made, from the start
        std::int64_t postedUs; // to be handed on
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        int code;      // the index of its code
        bool endsCode; // the code's last key (or Return)
    };

    void run() {
        const auto start = std::chrono::steady_clock::now();
        const DateTime clockStart = Clock::instance().now();
        for (const Key& key : m_keys) {
            const auto made = start + std::chrono::microseconds(key.atUs);
            std::this_thread::sleep_until(start + std::chrono::microseconds(key.postedUs));
            const quint64 stamp = stampAt(clockStart.addMicros(key.atUs));
            const auto posted = std::chrono::steady_clock::now();
            {
                const std::lock_guard lock(m_mutex);
                const auto code = static_cast<size_t>(key.code);
                CodeTiming& timing = m_timing[code];
                const auto late = std::chrono::duration_cast<std::chrono::microseconds>(posted - made);
                timing.worstLate = std::max(timing.worstLate, late);
                if (!timing.keys.empty())
                    timing.widestPostGap =
                        std::max(timing.widestPostGap, std::chrono::duration_cast<std::chrono::microseconds>(
                                                           posted - timing.keys.back().posted));
                timing.keys.push_back({made, posted, key.text, key.key});
                m_underway = code;
                if (key.endsCode)
                    m_lastKeyAt[code] = made;
            }
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                auto* event = new QKeyEvent(type, key.key, key.modifiers, key.text);
                event->setTimestamp(stamp);
                QCoreApplication::postEvent(m_box, event);
            }
        }
    }

    QObject* m_box;
    std::vector<Key> m_keys;
    mutable std::mutex m_mutex;
    std::vector<std::optional<std::chrono::steady_clock::time_point>> m_lastKeyAt;
    std::vector<CodeTiming> m_timing;
    std::optional<size_t> m_underway;
    std::thread m_thread;
};

// The quantity of each variation in the cart.
std::map<long long, double> cartQuantities(const SaleSession& session) {
    std::map<long long, double> rung;
    for (const Json& line : session.cart())
        rung[line["variationId"].get<long long>()] += line["quantity"].get<double>();
    return rung;
}

// What the runs of codes found, for the codes whose keys were all handed on
// within the margins the rule allows: codes lost (no line, or a short
// quantity, within lineLimit of the code's last key or Return), codes wrong
// (a line or quantity no code asked for, a code rung up twice among them),
// and the time from each code's Return, or from its last key when it has
// none, to its line in the sale. Codes the machine handed on later than that
// are counted apart (`late`), with their own lost and wrong. A wrong line is
// the code's that was underway (its first key posted, the next one's not)
// when the line appeared.
struct ScanTally {
    int lost = 0;
    int wrong = 0;
    int late = 0;
    int lateLost = 0;
    int lateWrong = 0;
    double worstLateMs = 0;     // any key, made to posted
    double widestPostGapMs = 0; // between two posts of a code
    Samples fromReturn;
    Samples fromLastKey;
};

// What the screen did while a run of codes came: the box's text and the
// cart's lines, with when.
struct ScreenLog {
    struct Entry {
        std::chrono::steady_clock::time_point at;
        std::string what;
    };
    std::vector<Entry> entries;
    void add(std::string what) { entries.push_back({std::chrono::steady_clock::now(), std::move(what)}); }
};

// Records each key press the box is handed, as the program handles it.
class KeyHandledLog : public QObject {
public:
    KeyHandledLog(QObject* box, ScreenLog& log) : m_log(log) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_log.add("handled key '" +
                      (key->text().isEmpty() ? std::string("Shift")
                       : key->text() == "\r" ? std::string("Return")
                                             : key->text().toStdString()) +
                      "' stamp " + std::to_string(key->timestamp()));
        }
        return false;
    }

private:
    ScreenLog& m_log;
};

// A lost or wrong code's keys (made and posted, from the code's first key
// made) and what the screen did from then until 0.6 s after its last post
// (the next code begins 0.3 s after it), to stderr.
void traceCode(const ScannedCode& code, const ScannerThread::CodeTiming& timing, const char* outcome,
               const ScreenLog& log) {
    if (timing.keys.empty())
        return;
    const auto origin = timing.keys.front().made;
    const auto ms = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - origin).count();
    };
    std::fprintf(stderr, "scan trace: %s code \"%s\" %s, worst hand-over %.1f ms, widest post gap %.1f ms\n",
                 timing.late() ? "late" : "in-margin", code.keys, outcome,
                 static_cast<double>(timing.worstLate.count()) / 1000,
                 static_cast<double>(timing.widestPostGap.count()) / 1000);
    for (const ScannerThread::Posted& key : timing.keys)
        std::fprintf(stderr, "  key '%s' made %7.1f posted %7.1f (late %.1f)\n",
                     key.text.isEmpty() ? "Shift"
                     : key.text == "\r" ? "Return"
                                        : key.text.toStdString().c_str(),
                     ms(key.made), ms(key.posted), ms(key.posted) - ms(key.made));
    const double until = ms(timing.keys.back().posted) + 600;
    for (const ScreenLog::Entry& entry : log.entries)
        if (ms(entry.at) >= -50 && ms(entry.at) <= until)
            std::fprintf(stderr, "  screen %7.1f %s\n", ms(entry.at), entry.what.c_str());
}

// One run of codes from the scanner thread into a fresh screen, the main
// thread running the event loop meanwhile: each code is rung up or, once
// its time is up, lost, and the run goes on.
void scanRun(const std::vector<ScannedCode>& codes, const std::vector<int>& paceMs, bool withReturn,
             ScanTally& tally) {
    auto screen = openScreen();
    QLineEdit* box = screen->productPane()->filter()->searchBox();
    SaleSession& session = screen->state().session();
    std::map<long long, double> expected;
    for (const ScannedCode& code : codes)
        expected[code.variationId] += code.quantity;
    std::vector<bool> settled(codes.size(), false);
    std::vector<bool> lost(codes.size(), false);
    std::vector<int> wrongs(codes.size(), 0);
    std::map<long long, size_t> wrongBy; // a wrong variation, and the code it is counted with
    ScreenLog log;
    const KeyHandledLog handled(box, log);
    QObject logging;
    QObject::connect(box, &QLineEdit::textChanged, &logging,
                     [&](const QString& text) { log.add("box \"" + text.toStdString() + "\""); });
    const ScannerThread scanner(box, codes, paceMs, withReturn);
    // Variations rung up beyond what the codes asked for, each counted once,
    // with the code underway when it first showed (the last one after the run).
    const auto blameWrong = [&] {
        for (const auto& [id, quantity] : cartQuantities(session)) {
            const bool wrong = !expected.count(id) || quantity > expected[id] + 1e-9;
            if (wrong && !wrongBy.count(id)) {
                const size_t code = scanner.codeUnderway().value_or(0);
                wrongBy[id] = code;
                ++wrongs[code];
            }
        }
    };
    std::map<long long, double> seen; // the cart as last looked at, for the log
    const auto logCart = [&] {
        const std::map<long long, double> rung = cartQuantities(session);
        for (const auto& [id, quantity] : rung)
            if (seen[id] != quantity)
                log.add("cart: variation " + std::to_string(id) + " quantity " + std::to_string(quantity));
        seen = rung;
    };
    const auto look = [&] {
        blameWrong();
        logCart();
        const std::map<long long, double> rung = cartQuantities(session);
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto last = scanner.lastKeyAt(i);
            if (settled[i] || !last)
                continue;
            const auto found = rung.find(codes[i].variationId);
            const bool inCart = found != rung.end() && found->second >= codes[i].quantity - 1e-9;
            if (inCart && now - *last <= lineLimit) {
                if (!scanner.timing(i).late())
                    (withReturn ? tally.fromReturn : tally.fromLastKey)
                        .add(std::chrono::duration<double, std::micro>(now - *last).count());
            } else if (inCart || now - *last > lineLimit)
                lost[i] = true;
            settled[i] = inCart || now - *last > lineLimit;
        }
    };
    {
        // Looks as each line comes, and now and then for the time limits.
        QObject watch;
        QObject::connect(&session, &SaleSession::lineInserted, &watch, look);
        QObject::connect(&session, &SaleSession::lineChanged, &watch, look);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &watch, look);
        tick.start(20);
        while (std::find(settled.begin(), settled.end(), false) != settled.end())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    // A code rung up a second time comes late, if at all.
    const ProductListWidgetState& list = screen->productPane()->state();
    waitAtMost([&] { return box->text().isEmpty() && !list.isLoading(); }, 2000);
    pause(300);
    blameWrong();
    logCart();
    for (size_t i = 0; i < codes.size(); ++i) {
        const ScannerThread::CodeTiming timing = scanner.timing(i);
        const bool late = timing.late();
        tally.worstLateMs = std::max(tally.worstLateMs, static_cast<double>(timing.worstLate.count()) / 1000);
        tally.widestPostGapMs =
            std::max(tally.widestPostGapMs, static_cast<double>(timing.widestPostGap.count()) / 1000);
        tally.late += late;
        (late ? tally.lateLost : tally.lost) += lost[i];
        (late ? tally.lateWrong : tally.wrong) += wrongs[i];
        if (lost[i] || wrongs[i])
            traceCode(codes[i], timing,
                      lost[i] && wrongs[i] ? "lost, with a wrong line"
                      : lost[i]            ? "lost"
                                           : "with a wrong line",
                      log);
    }
}

// Runs of codes into the search box at 3 ms a key and at a slower 30-50 ms,
// each with the scanner's Return and without (the burst's end then looks
// the code up), twice: a product's barcode, sub-SKUs, a scale label and a
// SKU, a run to a fresh screen.
ScanTally scanRuns() {
    // The scanned product's first variation; "SUB-..." a variation's own; the
    // scale label 1.5 kg of the weighed variation; "SKU-..." a product's.
    const std::vector<ScannedCode> withReturn = {
        {BenchShop::scannedSku, (BenchShop::scannedProductId - 1) * 5 + 1, 1.0},
        {"SUB-0000042", 42, 1.0},
        {"9900777001500", BenchShop::weighedVariationId, 1.5},
        {"SKU-000777", 3881, 1.0}};
    const std::vector<ScannedCode> noReturn = {{"SUB-0012345", 12345, 1.0},
                                               {"9900777000250", BenchShop::weighedVariationId, 0.25},
                                               {"SKU-001234", 6166, 1.0},
                                               {"SUB-0000043", 43, 1.0}};
    ScanTally tally;
    for (int round = 0; round < 2; ++round)
        for (const std::vector<int>& pace : {std::vector<int>{3}, std::vector<int>{30, 37, 44, 50}})
            for (const bool enter : {true, false})
                scanRun(enter ? withReturn : noReturn, pace, enter, tally);
    return tally;
}

// A person's key typed into the discount (an amount field, where the rule
// holds keys until it knows no scanner's key can follow), stamped as it is
// made: the time until the field shows it, 10 keys 0.3 s apart.
Samples amountKeyToShown() {
    auto screen = openScreen();
    Samples samples;
    auto* discount = screen->findChild<QLineEdit*>("Discount");
    if (!discount || !discount->isVisible())
        return samples;
    discount->setFocus();
    pause(300);
    for (int i = 0; i < 10; ++i) {
        const QString before = discount->text();
        const auto typed = std::chrono::steady_clock::now();
        typeKey(discount, QChar('1' + i % 9));
        if (!waitAtMost([&] { return discount->text() != before; }, 2000))
            return {};
        samples.add(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - typed).count());
        pause(300);
    }
    return samples;
}

// A scanner: the 13-digit SKU of one product typed at 3 ms a key into the
// box of a fresh screen, Enter 3 ms after the last key; times from Enter
// until the new cart line's widget shows its name and that frame is
// painted. Every key searches, so the searches of the first keys (a digit
// begins no name: they read the whole catalogue) are running when Enter
// comes. Then, untimed, runs of codes sent from a scanner thread with and
// without Return (scanRuns): `codes_lost` and `codes_wrong` count what they
// missed among the codes handed on within the rule's margins, `codes_late`
// the codes the machine handed on later (their misses in `codes_late_lost`
// and `codes_late_wrong`), `handover_worst_ms` and `post_gap_widest_ms` the
// worst key's made-to-posted time and the widest gap between a code's posts;
// the time from a code's Return (`return_to_line_…`) or, with none, from its
// last key (`last_key_to_line_…`) to its line in the sale, codes in the
// margins only; and a person's key in the discount to its showing
// (`amount_key_to_shown_…`).
void BM_HomeScanAtScannerSpeed(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    Samples samples;
    const auto once = [&](bool timed) {
        auto screen = openScreen();
        QLineEdit* box = screen->productPane()->filter()->searchBox();
        for (const char c : std::string(BenchShop::scannedSku)) {
            typeKey(box, QChar(c));
            pause(3);
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        const auto enter = std::chrono::steady_clock::now();
        QCoreApplication::sendEvent(box, &press);
        waitUntil([&] {
            auto* line = screen->findChild<CartLineWidget*>("CartLine0");
            auto* name = line ? line->findChild<QPushButton*>("LineName") : nullptr;
            return name && line->isVisible() && !name->text().isEmpty();
        });
        flushPaint();
        const auto shown = std::chrono::steady_clock::now();
        // The box cleared and the first products back before the screen goes.
        const ProductListWidgetState& list = screen->productPane()->state();
        waitUntil(
            [&] { return box->text().isEmpty() && !list.isLoading() && cardsShown(*screen).first == 25; });
        if (timed)
            samples.add(std::chrono::duration<double, std::micro>(shown - enter).count());
    };
    once(false);
    for (auto _ : state)
        once(true);
    samples.report(state);
    ScanTally tally = scanRuns();
    state.counters["codes_lost"] = tally.lost;
    state.counters["codes_wrong"] = tally.wrong;
    state.counters["codes_late"] = tally.late;
    state.counters["codes_late_lost"] = tally.lateLost;
    state.counters["codes_late_wrong"] = tally.lateWrong;
    state.counters["handover_worst_ms"] = tally.worstLateMs;
    state.counters["post_gap_widest_ms"] = tally.widestPostGapMs;
    state.counters["return_to_line_median_us"] = tally.fromReturn.median();
    state.counters["return_to_line_p90_us"] = tally.fromReturn.p90();
    state.counters["last_key_to_line_median_us"] = tally.fromLastKey.median();
    state.counters["last_key_to_line_p90_us"] = tally.fromLastKey.p90();
    Samples shown = amountKeyToShown();
    state.counters["amount_key_to_shown_median_us"] = shown.median();
    state.counters["amount_key_to_shown_p90_us"] = shown.p90();
}
BENCHMARK(BM_HomeScanAtScannerSpeed)->Apply(scanCounts);

// A text of digits that names no product is looked up as a variation's
// sub-SKU (the product pane's last step, also for an unknown code scanned
// before the next one): the store's read for a 13-digit code that no
// variation has (the shop's sub-SKUs are "SUB-..."), and beside it
// (`found_us`) a sub-SKU late in the table.
void BM_HomeSubSkuLookup(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    VariationSqlite store;
    char known[32];
    std::snprintf(known, sizeof known, "SUB-%07lld", static_cast<long long>(state.range(0) * 5 - 7));
    Samples unknown;
    Samples found;
    const auto lookUp = [&](Samples& samples, const std::string& code, size_t rows) {
        samples.start();
        const Rows read = TaskRunner::waitFor(store.getVariations(std::nullopt, std::nullopt, code));
        samples.stop();
        if (read.size() != rows)
            state.SkipWithError("unexpected number of rows");
    };
    for (auto _ : state) {
        lookUp(unknown, "4800001234599", 0);
        lookUp(found, known, 1);
    }
    unknown.report(state);
    state.counters["found_us"] = found.median();
}
BENCHMARK(BM_HomeSubSkuLookup)->Apply(scanCounts);

// The plain window of rows shown and its first frame painted: the paints
// so far.
int shownPainted(QWidget& window, const PaintCount& count) {
    window.resize(640, 800);
    window.show();
    waitUntil([&] { return count.paints > 0; });
    flushPaint();
    return count.paints;
}

// A plain row: a variation's name and price.
QLabel* variationRow(const std::pair<QString, double>& variation, QWidget* window) {
    return new QLabel(variation.first + "  " + QString::number(variation.second, 'f', 2), window);
}

// The plain scan: the code looked up by the screen's own exact statement,
// its product's first variation read and a row for it added to a window of
// rows, that frame painted.
void BM_HomeScanAtScannerSpeedPlain(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    PlainReader reader;
    Samples samples;
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addStretch();
        const PaintCount count(&window);
        const int before = shownPainted(window, count);
        samples.start();
        const ProductQueries::Query q = CodeQueries::productsWithSku(ProductQueries::selectedLocation(),
                                                                     std::nullopt, BenchShop::scannedSku);
        const long long productId =
            reader.firstId("SELECT" + q.body + " ORDER BY " + q.order + " LIMIT 2", q.args);
        const long long variationId = reader.firstId(
            "SELECT id FROM product_variations WHERE product_id = ? ORDER BY id LIMIT 1", SqlArgs{productId});
        column->insertWidget(0, variationRow(reader.variation(variationId), &window));
        waitUntil([&] { return count.paints > before; });
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_HomeScanAtScannerSpeedPlain)->Apply(scanCounts);

// 20 lines in the cart, a card tapped: until the new line shows its name
// and the sub total is reported.
void BM_HomeTapWith20Lines(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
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
        flushPaint();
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
        flushPaint();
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
BENCHMARK(BM_HomeTapWith20Lines)->Apply(productCounts);

// The plain tap: a window of 20 line rows and a total; the tapped variation
// read and a 21st row added, the total set and the frame painted.
void BM_HomeTapWith20LinesPlain(benchmark::State& state) {
    const BenchHome home;
    const QuietConsole quiet;
    const BenchShop shop(state.range(0));
    PlainReader reader;
    Samples samples;
    for (auto _ : state) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        double total = 0;
        for (int i = 0; i < 20; ++i) {
            const auto variation = reader.variation(5 * i + 2);
            column->addWidget(variationRow(variation, &window));
            total += variation.second;
        }
        auto* sum = new QLabel(QString::number(total, 'f', 2), &window);
        column->addWidget(sum);
        window.resize(640, 800);
        const PaintCount count(&window);
        window.show();
        waitUntil([&] { return count.paints > 0; });
        flushPaint();
        const int before = count.paints;
        samples.start();
        const auto [name, price] = reader.variation(1);
        column->insertWidget(20, new QLabel(name + "  " + QString::number(price, 'f', 2), &window));
        sum->setText(QString::number(total + price, 'f', 2));
        waitUntil([&] { return count.paints > before; });
        samples.stop();
    }
    samples.report(state);
}
BENCHMARK(BM_HomeTapWith20LinesPlain)->Apply(productCounts);

} // namespace
