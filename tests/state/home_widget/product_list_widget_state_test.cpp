#include "state/home_widget/product_list_widget_state.h"

#include "fake_sales_reads.h"
#include "fake_timers.h"
#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "recording_shell_events.h"
#include "state/home_widget/filter_widget_state.h"
#include "state/home_widget/home_screen_state.h"
#include "state/home_widget/product_show_widget_state.h"

#include <QSignalSpy>

#include <functional>
#include <map>
#include <random>

#include <gtest/gtest.h>

namespace {

// The product pane over the seeded fake, adding into a real sales screen
// state so the cart shows what the cashier would see.
class ProductListStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        AppGlobals::userRoles.clear();
        seedSalesCatalogue(*m_reads);
        m_home = std::make_unique<HomeScreenState>();
        m_state = std::make_unique<ProductListWidgetState>(
            m_home->session(), ProductListWidgetState::Collaborators{m_reads, nullptr});
    }
    void TearDown() override {
        m_state.reset();
        m_home.reset();
        AppGlobals::userRoles.clear();
        PosTest::TearDown();
    }

    // The cashier types the text (one edit) and every edit searches.
    void type(const std::string& text) {
        m_state->setSearchText(text);
        m_state->filterProducts("search changed");
    }
    // The cashier types the text one key at a time.
    void typeKeys(const std::string& text) {
        for (size_t i = 1; i <= text.size(); ++i)
            type(text.substr(0, i));
    }
    void settle() {
        m_reads->drain();
        FakeSalesReads::settle();
        m_reads->drain();
    }
    std::vector<std::string> namesOnShow() const {
        std::vector<std::string> names;
        for (const auto& product : m_state->products())
            names.push_back(product.name);
        return names;
    }
    Json cart() const { return m_home->cart(); }
    void emptyCart() {
        while (m_home->session().lineCount() > 0)
            m_home->session().removeLine(0);
    }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    std::unique_ptr<HomeScreenState> m_home;
    std::unique_ptr<ProductListWidgetState> m_state;
};

const std::vector<std::string> firstProducts{"Coffee", "Meal Deal", "Shirt"};

TEST_F(ProductListStateTest, StartListsTheFirstSellableProductsAndTheCategories) {
    m_state->start();
    settle();
    EXPECT_EQ(namesOnShow(), firstProducts); // the inactive tea is not listed
    EXPECT_EQ(m_state->categories().size(), 2u);
    EXPECT_FALSE(m_state->isLoading());
    EXPECT_EQ(m_reads->calls.front(), "getProducts:25,none");
}

TEST_F(ProductListStateTest, SavedCategoryNarrowsTheStartAndItsOnlyProductIsAdded) {
    Settings::instance().setInt(SettingsKeys::selectedCategoryId, 2); // Clothes: only the shirt
    m_state->start();
    settle();
    ASSERT_EQ(m_state->chosenCategory(), 1u);
    // The empty search of a one-product category is a single hit.
    ASSERT_EQ(cart().size(), 1u);
    EXPECT_EQ(cart()[0]["variationId"], 21);
    EXPECT_EQ(cart()[0]["price"], 20.0);
}

TEST_F(ProductListStateTest, ChoosingTheChosenChipAgainClearsTheCategory) {
    m_state->start();
    settle();
    m_state->chooseCategory(0);
    settle();
    EXPECT_EQ(m_state->chosenCategory(), 0u);
    EXPECT_EQ(namesOnShow(), (std::vector<std::string>{"Coffee", "Meal Deal"}));
    m_state->chooseCategory(0);
    settle();
    EXPECT_FALSE(m_state->chosenCategory());
    EXPECT_EQ(namesOnShow(), firstProducts);
}

struct CodeCase {
    const char* mode; // weightScale; nullptr: unset
    double quantity;
    double price;
};

class WeightCodeAdds : public ProductListStateTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(WeightCodeAdds, ByModeThenClearsAndListsTheFirstProducts) {
    if (GetParam().mode)
        Settings::instance().setString(SettingsKeys::weightScale, GetParam().mode);
    QSignalSpy replaced(m_state.get(), &ProductListWidgetState::searchTextReplaced);
    type("9900123001500");
    settle();
    ASSERT_EQ(cart().size(), 1u);
    EXPECT_EQ(cart()[0]["variationId"], 11);
    EXPECT_EQ(cart()[0]["quantity"], GetParam().quantity);
    EXPECT_EQ(cart()[0]["price"], GetParam().price);
    EXPECT_EQ(m_state->searchText(), "");
    ASSERT_FALSE(replaced.isEmpty());
    EXPECT_EQ(replaced.last().at(0).toString(), "");
    EXPECT_EQ(namesOnShow(), firstProducts);
}

INSTANTIATE_TEST_SUITE_P(Modes, WeightCodeAdds,
                         ::testing::Values(CodeCase{nullptr, 1.5, 5.5}, CodeCase{"Qty", 1.5, 5.5},
                                           CodeCase{"Price", 1.0, 1.5}));

TEST_F(ProductListStateTest, WeightCodeAddsAVariationOfAnInactiveProduct) {
    type("9900007002000"); // sub-SKU 7: the inactive tea
    settle();
    ASSERT_EQ(cart().size(), 1u);
    EXPECT_EQ(cart()[0]["variationId"], 41);
    EXPECT_EQ(cart()[0]["quantity"], 2.0);
}

TEST_F(ProductListStateTest, UnknownWeightCodeChangesNothingButTheConsole) {
    m_state->start();
    settle();
    LogCapture log;
    type("9900999001500");
    settle();
    EXPECT_TRUE(cart().empty());
    EXPECT_EQ(m_state->searchText(), "9900999001500");
    EXPECT_EQ(namesOnShow(), firstProducts);
    EXPECT_TRUE(log.contains("❌ No matching product or variation found for SKU: 00999"));
}

// Its first twelve keys search as text; when those answers come after the
// code's own, the grid still comes back from its progress ring.
TEST_F(ProductListStateTest, AnUnknownWeightCodeScannedKeyByKeyLeavesNoSearchRunning) {
    m_state->start();
    settle();
    m_reads->holding = true;
    typeKeys("9900999001500");
    const auto waiting = m_reads->waiting();
    for (auto i = waiting.rbegin(); i != waiting.rend(); ++i)
        m_reads->release(*i);
    settle();
    EXPECT_FALSE(m_state->isLoading());
    EXPECT_TRUE(cart().empty());
    EXPECT_EQ(m_state->searchText(), "9900999001500");
}

TEST_F(ProductListStateTest, TwelveAndFourteenDigitsAreSearchedAsText) {
    for (const std::string text : {"990012300150", "99001230015000"}) {
        m_reads->calls.clear();
        type(text);
        settle();
        EXPECT_TRUE(cart().empty()) << text;
        ASSERT_FALSE(m_reads->calls.empty());
        EXPECT_EQ(m_reads->calls.front(), "searchProducts:none," + text);
    }
}

TEST_F(ProductListStateTest, SingleHitAddsOneItemAtTheVariationsPriceInEveryMode) {
    for (const char* mode : {"Qty", "Price"}) {
        Settings::instance().setString(SettingsKeys::weightScale, mode);
        emptyCart();
        LogCapture log;
        type("coff");
        settle();
        ASSERT_EQ(cart().size(), 1u) << mode;
        EXPECT_EQ(cart()[0]["variationId"], 11);
        EXPECT_EQ(cart()[0]["quantity"], 1.0);
        EXPECT_EQ(cart()[0]["price"], 5.5) << mode; // never the scale's price 1.0
        EXPECT_EQ(m_state->searchText(), "");
        EXPECT_TRUE(log.contains(
            std::string("✅ Single match, auto-selecting variation 11 using weightScale: ") + mode));
        EXPECT_EQ(namesOnShow(), firstProducts);
    }
}

TEST_F(ProductListStateTest, OneProductListGivesWayToTheFirstProductsOnce) {
    ProductModel gift;
    gift.id = 9;
    gift.name = "Gift Card";
    gift.sku = "GIFT";
    m_reads->products.push_back(gift); // no variation: a single hit adds nothing
    std::vector<std::vector<std::string>> shown;
    QObject::connect(m_state.get(), &ProductListWidgetState::productsChanged,
                     [&]() { shown.push_back(namesOnShow()); });
    type("gift");
    settle(); // the one-product list shows for a frame, then the text is cleared and searched
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::vector<std::string>{"Gift Card"});
    EXPECT_EQ(m_state->searchText(), "");
    EXPECT_EQ(namesOnShow(), (std::vector<std::string>{"Coffee", "Gift Card", "Meal Deal", "Shirt"}));
    EXPECT_TRUE(cart().empty());
}

TEST_F(ProductListStateTest, NumericTextFindsTheProductBySubSku) {
    std::vector<std::vector<std::string>> shown;
    auto recorder = QObject::connect(m_state.get(), &ProductListWidgetState::productsChanged,
                                     [&]() { shown.push_back(namesOnShow()); });
    type("123"); // no name or SKU holds it; the coffee's sub-SKU is 123
    settle();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], std::vector<std::string>{"Coffee"});
    EXPECT_TRUE(cart().empty());
    QObject::disconnect(recorder);

    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    m_reads->calls.clear();
    type("007"); // sub-SKU 7 is the inactive tea: not listed, so nothing
    settle();
    EXPECT_NE(std::find(m_reads->calls.begin(), m_reads->calls.end(), "getVariations:none,7,none"),
              m_reads->calls.end());
    EXPECT_TRUE(m_state->products().empty());
    ASSERT_EQ(addProduct.size(), 1);
    EXPECT_EQ(addProduct.at(0).at(0).toString(), "007");
}

TEST_F(ProductListStateTest, EmptyAnswerAsksForTheAddProductDialogOncePerAnswerUnlessHidden) {
    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    type("zz");
    settle();
    type("   ");
    settle(); // a blank text lists everything: no dialog
    EXPECT_EQ(addProduct.size(), 1);
    AppGlobals::userRoles = {"addNewProduct"};
    type("zzz");
    settle();
    EXPECT_EQ(addProduct.size(), 1);
    EXPECT_TRUE(m_state->products().empty());
}

// The newer text waits for the running search; that search's answer, for a
// text no longer the box's, is dropped whole.
TEST_F(ProductListStateTest, AnOvertakenAnswerNeitherShowsNorAdds) {
    m_reads->holding = true;
    type("e");  // coffee and meal deal
    type("ee"); // coffee alone: a single hit
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    m_reads->release(m_reads->waiting().front()); // "e" answers after "ee" was typed
    EXPECT_TRUE(m_state->products().empty());
    m_reads->drain();
    settle();
    ASSERT_EQ(cart().size(), 1u);
    EXPECT_EQ(namesOnShow(), firstProducts); // the reload after the add, not "e"'s answer

    // Backspace: the single hit for "ee" is overtaken by "e" and adds nothing.
    emptyCart();
    type("ee");
    type("e");
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    m_reads->release(m_reads->waiting().front());
    settle();
    EXPECT_TRUE(cart().empty());
    m_reads->drain();
    settle();
    EXPECT_TRUE(cart().empty());
    EXPECT_EQ(namesOnShow(), (std::vector<std::string>{"Coffee", "Meal Deal"}));
    EXPECT_FALSE(m_state->isLoading());
}

struct ScanCase {
    const char* text;
    bool enterOnly;
    long long variationId;
    double quantity;
};

class ScanWithEnter : public ProductListStateTest, public ::testing::WithParamInterface<ScanCase> {};

// A scanner sends the code and Enter within a millisecond: every answer is
// still pending when Enter arrives, and they come back in reverse order.
TEST_P(ScanWithEnter, AddsOnce) {
    const ScanCase scan = GetParam();
    m_reads->holding = true;
    if (scan.enterOnly)
        m_state->setSearchText(scan.text);
    else
        typeKeys(scan.text);
    m_state->submitSearch(0, scan.enterOnly);
    for (int round = 0; round < 50 && !m_reads->waiting().empty(); ++round) {
        const auto waiting = m_reads->waiting();
        m_reads->release(waiting.back());
    }
    settle();
    ASSERT_EQ(cart().size(), 1u) << cart().dump();
    EXPECT_EQ(cart()[0]["variationId"], scan.variationId);
    EXPECT_EQ(cart()[0]["quantity"], scan.quantity);
}

INSTANTIATE_TEST_SUITE_P(Scanner, ScanWithEnter,
                         ::testing::Values(ScanCase{"9900123001500", false, 11, 1.5},
                                           ScanCase{"9900123001500", true, 11, 1.5},
                                           ScanCase{"COF-1", false, 11, 1.0},
                                           ScanCase{"COF-1", true, 11, 1.0}));

// Enter once the quiet time has settled the text, before the keystroke's
// answer: that answer's single hit and Enter's look-up name one product,
// which goes into the cart once, whichever answers first.
TEST_F(ProductListStateTest, ASingleHitAndEntersLookUpAddTheProductOnce) {
    for (const bool keystrokeFirst : {true, false}) {
        emptyCart();
        m_reads->holding = true;
        type("COF-1");
        m_state->submitSearch(0, false);
        for (int round = 0; round < 50 && !m_reads->waiting().empty(); ++round) {
            const auto waiting = m_reads->waiting();
            m_reads->release(keystrokeFirst ? waiting.front() : waiting.back());
        }
        m_reads->holding = false;
        settle();
        ASSERT_EQ(cart().size(), 1u) << keystrokeFirst;
        EXPECT_EQ(cart()[0]["quantity"], 1.0) << keystrokeFirst;
        EXPECT_EQ(m_state->searchText(), "") << keystrokeFirst;
    }
}

TEST_F(ProductListStateTest, EnterTakesTheHighlightedProductOfTheAnswerToTheTextAsPressed) {
    FilterWidgetState filter;
    m_reads->holding = true;
    type("e"); // coffee, meal deal
    m_reads->drain();
    filter.arrowDown(m_state->products().size());
    ASSERT_EQ(filter.highlighted(), 1);
    m_state->submitSearch(filter.highlighted(), false);
    settle();
    ASSERT_EQ(cart().size(), 1u);
    EXPECT_EQ(cart()[0]["variationId"], 31); // the meal deal's SKU searched: a single hit

    // A highlight beyond the products of the answer: after the exact
    // look-up finds nothing, Enter does nothing.
    emptyCart();
    type("e");
    m_reads->drain();
    m_reads->calls.clear();
    m_state->submitSearch(3, false);
    settle();
    EXPECT_EQ(m_reads->calls, std::vector<std::string>{"findByCode:none,e"});
    EXPECT_TRUE(cart().empty());
    EXPECT_EQ(m_state->searchText(), "e");
}

// Thirty codes, each also inside other products' names and SKUs (the SKU
// "0002" beside "Item 000020", "0020" and "00029"): no search by the text
// has a single hit, so only the exact look-up can name the product.
class ScannedCodesTest : public ProductListStateTest {
protected:
    void SetUp() override {
        ProductListStateTest::SetUp();
        for (int i = 1; i <= 30; ++i) {
            const std::string code = sku(i);
            addProduct(100 + i, "Item " + QString::number(i * 10).rightJustified(6, '0').toStdString(), code,
                       1000 + i);
            addProduct(200 + i, "Box " + code + "0", code + "9", 2000 + i); // holds the code in both
        }
        m_filter = std::make_unique<FilterWidgetState>(*m_state);
    }
    void TearDown() override {
        m_filter.reset();
        ProductListStateTest::TearDown();
    }
    static std::string sku(int i) { return QString::number(i).rightJustified(4, '0').toStdString(); }
    void addProduct(long long id, std::string name, std::string code, long long variationId) {
        ProductModel product;
        product.id = id;
        product.name = std::move(name);
        product.type = "single";
        product.sku = std::move(code);
        product.categoryId = 1;
        product.unitId = 1;
        m_reads->products.push_back(product);
        VariationModel variation;
        variation.productId = id;
        variation.variationId = variationId;
        variation.spIncTax = "1.00";
        variation.subSku = "S" + std::to_string(variationId);
        m_reads->variations.push_back(variation);
    }
    // A scanner: the code's keys with no time between them, then Enter.
    void scan(const std::string& code) {
        for (size_t i = 1; i <= code.size(); ++i)
            m_filter->textEdited(code.substr(0, i));
        m_filter->enter();
    }
    std::map<long long, double> quantities() const {
        std::map<long long, double> counted;
        for (const Json& line : cart())
            counted[line["variationId"].get<long long>()] += line["quantity"].get<double>();
        return counted;
    }

    std::unique_ptr<FilterWidgetState> m_filter;
};

// The reads answer late and out of order, some only after the next codes'
// keys: every code lands once, and nothing offers a new product.
TEST_F(ScannedCodesTest, ARunOfThirtyCodesAddsThirtyLines) {
    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    m_state->start();
    settle();
    m_reads->holding = true;
    std::mt19937 random(4821);
    std::map<long long, double> expected;
    for (int i = 1; i <= 30; ++i) {
        scan(sku(i));
        expected[1000 + i] = 1.0;
        // Some answers now, in any order; the rest after later scans.
        for (auto waiting = m_reads->waiting(); !waiting.empty() && random() % 4 != 0;
             waiting = m_reads->waiting())
            m_reads->release(waiting[random() % waiting.size()]);
    }
    while (!m_reads->waiting().empty()) {
        const auto waiting = m_reads->waiting();
        m_reads->release(waiting[random() % waiting.size()]);
    }
    settle();
    EXPECT_EQ(quantities(), expected);
    EXPECT_EQ(addProduct.size(), 0);
    EXPECT_EQ(m_state->searchText(), "");
    EXPECT_FALSE(m_state->isLoading());
}

// Enter's exact look-up, for a code typed whole (or pasted) and then Enter.
TEST_F(ScannedCodesTest, EnterLooksTheCodeUpExactlyInTheSearchsScope) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<long long> added; // variation ids
        std::string leftInBox;
    };
    // Two products under one SKU name no single product.
    addProduct(300, "Twin A", "TWIN", 3001);
    addProduct(301, "Twin B", "twin", 3011);
    m_reads->variations.back().subSku = "TWIN";
    const std::vector<Case> cases = {
        {"SKU ignoring case, trimmed", "  sHi-2 ", {21}, ""},
        {"sub-SKU as text", "202", {22}, ""},
        {"sub-SKU of another case", "s1005", {1005}, ""},
        {"no integer reading of a sub-SKU", "0202", {}, ""}, // shown alone, then cleared
        {"a SKU shared by two products", "twin", {}, "twin"},
        {"a sub-SKU of an inactive product", "7", {}, "7"},
    };
    AppGlobals::userRoles = {"addNewProduct"};
    for (const Case& c : cases) {
        emptyCart();
        m_state->setSearchText(c.text);
        m_state->submitSearch(0, true); // search on Enter only: nothing searched before
        settle();
        std::vector<long long> added;
        for (const Json& line : cart())
            added.push_back(line["variationId"].get<long long>());
        EXPECT_EQ(added, c.added) << c.name;
        EXPECT_EQ(m_state->searchText(), c.leftInBox) << c.name;
    }

    // The chosen category is the look-up's scope too: the shirt is clothing.
    m_state->start();
    settle();
    m_state->chooseCategory(0); // drinks
    settle();
    emptyCart();
    m_state->setSearchText("SHI-2");
    m_state->submitSearch(0, true);
    settle();
    EXPECT_TRUE(cart().empty());
}

TEST_F(ScannedCodesTest, AWeighedCodeStaysWeighedWhenAProductHasItAsSku) {
    addProduct(400, "Scale Label", "9900123001500", 4001);
    scan("9900123001500");
    settle();
    ASSERT_EQ(cart().size(), 1u) << cart().dump();
    EXPECT_EQ(cart()[0]["variationId"], 11); // sub-SKU 123: the coffee
    EXPECT_EQ(cart()[0]["quantity"], 1.5);
    EXPECT_EQ(m_state->searchText(), "");
}

// Without an exact match Enter is as before: the highlighted product's SKU
// is searched, and that SKU then counts exactly although other products
// hold it too.
TEST_F(ScannedCodesTest, WithoutAnExactMatchEnterTakesTheHighlightedSkuWhichThenCountsExactly) {
    QSignalSpy replaced(m_state.get(), &ProductListWidgetState::searchTextReplaced);
    for (const char c : std::string("item 0000")) // "Item 000010" to "Item 000090"
        m_filter->textEdited(m_state->searchText() + c);
    settle();
    ASSERT_EQ(m_state->products().size(), 9u);
    EXPECT_EQ(m_state->products().front().name, "Item 000010");
    m_filter->enter();
    settle();
    ASSERT_FALSE(replaced.isEmpty());
    EXPECT_EQ(replaced.first().at(0).toString(), "0001");
    EXPECT_EQ(quantities(), (std::map<long long, double>{{1001, 1.0}}));
    EXPECT_EQ(m_state->searchText(), "");
}

// A code that the next scan's keys overtake: its add still lands, and its
// clear leaves the next code's keys in the box.
TEST_F(ScannedCodesTest, ALateAddLeavesTheNextCodesText) {
    QSignalSpy replaced(m_state.get(), &ProductListWidgetState::searchTextReplaced);
    m_reads->holding = true;
    scan("0003");
    const size_t firstScanReads = m_reads->heldCount();
    for (const char* keys : {"0", "00", "000"})
        m_filter->textEdited(keys);
    // The first code's reads and what they start; the next code's searches wait.
    for (int round = 0; round < 10; ++round) {
        for (const size_t i : m_reads->waiting())
            if (i < firstScanReads || m_reads->heldCall(i).rfind("searchProducts:", 0) != 0)
                m_reads->release(i);
    }
    EXPECT_EQ(quantities(), (std::map<long long, double>{{1003, 1.0}}));
    EXPECT_EQ(m_state->searchText(), "000");
    EXPECT_TRUE(replaced.isEmpty()) << replaced.first().at(0).toString().toStdString();
    m_filter->textEdited("0004");
    m_filter->enter();
    settle();
    EXPECT_EQ(quantities(), (std::map<long long, double>{{1003, 1.0}, {1004, 1.0}}));
    EXPECT_EQ(m_state->searchText(), "");
}

// The texts searched, in the order the searches were made.
std::vector<std::string> searchesMade(const FakeSalesReads& reads) {
    const std::string read = "searchProducts:none,";
    std::vector<std::string> made;
    for (const auto& call : reads.calls)
        if (call.rfind(read, 0) == 0)
            made.push_back(call.substr(read.size()));
    return made;
}

// One search runs at a time: keys typed meanwhile only replace the text
// waiting for its turn, so an outdated text is never searched, and the
// answers show in the order typed.
TEST_F(ScannedCodesTest, KeysWhileASearchRunsOnlyReplaceTheTextWaiting) {
    std::vector<size_t> shown;
    QObject::connect(m_state.get(), &ProductListWidgetState::productsChanged,
                     [&]() { shown.push_back(m_state->products().size()); });
    m_reads->holding = true;
    for (const char* keys : {"b", "bo", "box", "box ", "box 0", "box 00", "box 000"})
        m_filter->textEdited(keys);
    EXPECT_EQ(searchesMade(*m_reads), std::vector<std::string>{"b"});
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    m_reads->release(m_reads->waiting().front());
    EXPECT_TRUE(shown.empty()); // "b" is no longer the box's text
    EXPECT_EQ(searchesMade(*m_reads), (std::vector<std::string>{"b", "box 000"}));
    for (const char* keys : {"box 0001", "box 001"}) // Backspace while "box 000" runs
        m_filter->textEdited(keys);
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    m_reads->release(m_reads->waiting().front());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(m_state->isLoading());
    m_reads->drain();
    settle();
    EXPECT_EQ(searchesMade(*m_reads), (std::vector<std::string>{"b", "box 000", "box 001"}));
    EXPECT_EQ(shown, std::vector<size_t>{10}); // "Box 00100" to "Box 00190"
    EXPECT_EQ(m_state->products().front().name, "Box 00100");
    EXPECT_FALSE(m_state->isLoading());
    EXPECT_TRUE(cart().empty());
}

// The search running when the next key comes is stopped, and a stopped
// search is no search that found nothing: its digits are not looked up as a
// sub-SKU, nothing is offered, the list on show stays; the newest text's
// search is never stopped and acts as ever.
TEST_F(ScannedCodesTest, AStoppedSearchIsDroppedWholeAndTheNewestIsNeverStopped) {
    QSignalSpy offered(m_state.get(), &ProductListWidgetState::addProductRequested);
    m_state->start();
    settle();
    const std::vector<std::string> before = namesOnShow();
    const int listBefore = m_state->listNumber();
    m_reads->calls.clear();
    m_reads->holding = true;
    m_filter->textEdited("9"); // no name or SKU holds it: alone it would be looked up as sub-SKU 9
    m_filter->textEdited("90");
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    m_reads->release(m_reads->waiting().front());
    EXPECT_EQ(m_reads->stoppedSearches, 1);
    EXPECT_EQ(m_reads->calls, (std::vector<std::string>{"searchProducts:none,9", "searchProducts:none,90"}));
    EXPECT_EQ(m_state->listNumber(), listBefore);
    EXPECT_EQ(namesOnShow(), before);
    m_filter->textEdited("0003");
    m_filter->enter();
    m_reads->holding = false;
    m_reads->drain();
    settle();
    EXPECT_EQ(m_reads->stoppedSearches, 2); // "90", outdated by "0003"
    EXPECT_EQ(quantities(), (std::map<long long, double>{{1003, 1.0}}));
    EXPECT_TRUE(offered.isEmpty());
}

// A scanned code's Enter looks it up before the search of its text, which
// waits: a code that is a SKU is added without that search ever running,
// and an unknown one is searched once the look-up has found nothing.
TEST_F(ScannedCodesTest, EntersLookUpGoesBeforeTheSearchWaiting) {
    m_state->start();
    settle();
    struct Case {
        const char* code;
        std::map<long long, double> added;
        bool searched; // the whole code searched as text in the end
    };
    for (const Case& c : {Case{"0003", {{1003, 1.0}}, false}, Case{"4800001234511", {}, true}}) {
        emptyCart();
        m_reads->calls.clear();
        m_reads->holding = true;
        scan(c.code);
        const std::string code = c.code;
        EXPECT_EQ(m_reads->calls, (std::vector<std::string>{"searchProducts:none," + code.substr(0, 1),
                                                            "findByCode:none," + code}))
            << c.code;
        // The reads answer in the order made; the whole code waits for the look-up.
        m_reads->release(m_reads->waiting().front());
        EXPECT_EQ(searchesMade(*m_reads), std::vector<std::string>{code.substr(0, 1)}) << c.code;
        while (!m_reads->waiting().empty())
            m_reads->release(m_reads->waiting().front());
        m_reads->holding = false;
        settle();
        const auto made = searchesMade(*m_reads);
        EXPECT_EQ(std::find(made.begin(), made.end(), code) != made.end(), c.searched) << c.code;
        EXPECT_EQ(quantities(), c.added) << c.code;
        EXPECT_FALSE(m_state->isLoading()) << c.code;
    }
}

// A scanner at its speed under a fake clock: keys 3 ms apart, Enter, and
// 300 to 500 ms to the next code.
class ScanPaceTest : public ScannedCodesTest {
protected:
    void SetUp() override {
        ScannedCodesTest::SetUp();
        Clock::setInstance(&m_clock);
        // The pane tells the cashier through the shell events it was given,
        // not through the installed ones.
        ShellEvents::install(&m_installed);
        m_filter.reset();
        m_state = std::make_unique<ProductListWidgetState>(
            m_home->session(),
            ProductListWidgetState::Collaborators{m_reads, nullptr, std::nullopt, &m_shell});
        m_filter = std::make_unique<FilterWidgetState>(*m_state);
        m_state->start();
        m_timers.advance(0);
    }
    void TearDown() override {
        ShellEvents::uninstall(&m_installed);
        EXPECT_EQ(m_installed.allMessages(), "");
        ScannedCodesTest::TearDown();
    }
    void scanAtPace(const std::string& code) {
        for (size_t i = 1; i <= code.size(); ++i) {
            m_filter->textEdited(code.substr(0, i));
            m_timers.advance(3);
        }
        m_filter->enter();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& message : m_shell.messages()) {
            EXPECT_EQ(message.kind, MessageKind::error);
            EXPECT_GE(message.durationMs, 5000);
            EXPECT_EQ(message.topic, ProductListWidgetState::unknownCodeTopic);
            texts.push_back(message.text);
        }
        return texts;
    }

    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 9, 0, 0)};
    FakeTimers m_timers{m_clock};
    RecordingShellEvents m_shell;
    RecordingShellEvents m_installed;
};

TEST_F(ScanPaceTest, AnUnknownCodeIsNamedAndTheNextCodesAreAdded) {
    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    const int gaps[] = {400, 300, 500};
    scanAtPace("4800001234511");
    for (int i = 0; i < 3; ++i) {
        m_timers.advance(gaps[i]);
        EXPECT_TRUE(m_filter->textEnded());
        scanAtPace(sku(2 + i)); // "0002" is also in "Item 000020" and "Box 00020"
    }
    m_timers.advance(2000);
    EXPECT_EQ(quantities(), (std::map<long long, double>{{1002, 1.0}, {1003, 1.0}, {1004, 1.0}}));
    EXPECT_EQ(messages(), std::vector<std::string>{"No product matches 4800001234511."});
    EXPECT_EQ(addProduct.size(), 0);
    EXPECT_EQ(m_state->searchText(), "");
}

TEST_F(ScanPaceTest, TenUnknownCodesNameNineAndOfferTheTenthASecondAfterItsEnter) {
    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    std::vector<std::string> named;
    for (int i = 0; i < 10; ++i) {
        const std::string code = "48000012345" + std::to_string(11 + i);
        scanAtPace(code);
        EXPECT_EQ(m_state->searchText(), code);
        m_timers.advance(300 + 20 * i);
        EXPECT_EQ(messages(), named);
        EXPECT_EQ(addProduct.size(), 0);
        named.push_back("No product matches " + code + ".");
    }
    named.pop_back();
    m_timers.advance(1000 - 480 - 1);
    EXPECT_EQ(addProduct.size(), 0);
    m_timers.advance(1);
    ASSERT_EQ(addProduct.size(), 1);
    EXPECT_EQ(addProduct.at(0).at(0).toString(), "4800001234520");
    EXPECT_EQ(messages(), named);
}

// A code whose look-up still runs when the next code's first key comes is
// named once the look-up has found nothing; with the new product's dialog
// hidden an unknown code is still named.
TEST_F(ScanPaceTest, ACodeOvertakenBeforeItsLookUpAnsweredIsNamedWhenItDoes) {
    AppGlobals::userRoles = {"addNewProduct"};
    m_reads->holding = true;
    scanAtPace(" 4800001234511 ");
    m_filter->textEdited("0");
    EXPECT_TRUE(messages().empty());
    m_reads->drain();
    m_timers.advance(2000);
    EXPECT_EQ(messages(), std::vector<std::string>{"No product matches 4800001234511."});
}

// A person typing a name that nothing matches from its first key, without
// Enter: nothing is offered while the keys come, the whole name once they
// have rested a second, with no message.
TEST_F(ScanPaceTest, ASlowlyTypedUnknownNameIsOfferedWholeOnceTheKeysRest) {
    QSignalSpy addProduct(m_state.get(), &ProductListWidgetState::addProductRequested);
    const std::string name = "Qbox";
    for (size_t i = 1; i <= name.size(); ++i) {
        m_filter->textEdited(name.substr(0, i));
        m_timers.advance(250);
        EXPECT_EQ(addProduct.size(), 0) << name.substr(0, i);
    }
    m_timers.advance(1000 - 250 - 1);
    EXPECT_EQ(addProduct.size(), 0);
    m_timers.advance(1);
    ASSERT_EQ(addProduct.size(), 1);
    EXPECT_EQ(addProduct.at(0).at(0).toString(), "Qbox");
    EXPECT_TRUE(messages().empty());
}

// A person's keys, however long the pause after them: a single hit is
// shown, neither added nor cleared, until Enter adds it once. The same keys
// at a scanner's pace add it when the burst ends; keys made 100 ms apart in
// the middle (no scanner is that slow) end the first run there, and the run
// after it is a code of its own ("0013"), which replaces the text and is
// rung up.
TEST_F(ScanPaceTest, APersonsSingleHitWaitsForEnterAScannersBurstAddsIt) {
    QSignalSpy offered(m_state.get(), &ProductListWidgetState::addProductRequested);
    struct Case {
        int keyGapMs;
        size_t lateKey; // this key (from 1) is made 100 ms after the one before
        bool addedBeforeEnter;
        long long variationId = 2013;
    };
    constexpr size_t noLateKey = 99;
    for (const Case& c : {Case{150, noLateKey, false}, Case{80, noLateKey, false}, Case{3, 5, true, 1013},
                          Case{3, noLateKey, true}}) {
        emptyCart();
        m_state->setSearchText({});
        m_timers.advance(2000);
        const std::string keys = "box 0013"; // "Box 00130" alone from its last two keys
        for (size_t i = 1; i <= keys.size(); ++i) {
            m_filter->textEdited(keys.substr(0, i));
            m_timers.advance(i + 1 == c.lateKey ? 100 : c.keyGapMs);
        }
        m_timers.advance(5000);
        settle();
        if (!c.addedBeforeEnter) {
            EXPECT_TRUE(cart().empty()) << c.keyGapMs;
            EXPECT_EQ(m_state->searchText(), keys) << c.keyGapMs;
            EXPECT_EQ(namesOnShow(), std::vector<std::string>{"Box 00130"}) << c.keyGapMs;
            m_filter->enter();
            m_timers.advance(2000);
            settle();
        }
        EXPECT_EQ(quantities(), (std::map<long long, double>{{c.variationId, 1.0}})) << c.keyGapMs;
        EXPECT_EQ(m_state->searchText(), "") << c.keyGapMs;
    }
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(messages().empty());
}

// Where nobody is typing the single hit still joins the sale at once,
// even after a person's keys: a chip holding one product, a suggestion
// tapped, and Enter with search on Enter only.
TEST_F(ScanPaceTest, AChoiceOrEnterOnlyAddsItsSingleHitAfterAPersonsKeys) {
    struct Case {
        const char* name;
        std::function<void()> choose;
        long long variationId;
    };
    const std::vector<Case> cases = {
        {"chip with one product",
         [this]() {
             m_filter->textEdited("");
             m_state->chooseCategory(1); // clothes: the shirt alone
         },
         21},
        {"suggestion",
         [this]() {
             m_state->setSearchText("COF-1");
             m_state->filterProducts("search changed");
         },
         11},
        {"Enter on Enter only",
         [this]() {
             FilterWidgetState enterOnly(*m_state);
             Settings::instance().setBool(SettingsKeys::searchOnEnterOnly, true);
             enterOnly.loadSOE();
             Settings::instance().setBool(SettingsKeys::searchOnEnterOnly, false);
             enterOnly.textEdited("coff");
             m_timers.advance(150);
             enterOnly.enter();
         },
         11},
    };
    for (const Case& c : cases) {
        emptyCart();
        m_state->chooseCategory(std::nullopt);
        m_timers.advance(2000);
        m_filter->textEdited("c"); // a person's key, still open
        m_timers.advance(150);
        settle();
        c.choose();
        m_timers.advance(10);
        settle();
        EXPECT_EQ(quantities(), (std::map<long long, double>{{c.variationId, 1.0}})) << c.name;
    }
}

TEST(FilterWidgetState, ArrowsCycleThroughAtMostFiveProducts) {
    struct Case {
        size_t count;
        std::vector<int> downs; // highlight after each Arrow Down from 0
        int upFromZero;
    };
    for (const Case& c : {Case{3, {1, 2, 0}, 2}, Case{25, {1, 2, 3, 4, 0}, 4}, Case{1, {0}, 0}}) {
        FilterWidgetState filter;
        for (int expected : c.downs) {
            filter.arrowDown(c.count);
            EXPECT_EQ(filter.highlighted(), expected) << c.count;
        }
        FilterWidgetState up;
        up.arrowUp(c.count);
        EXPECT_EQ(up.highlighted(), c.upFromZero) << c.count;
    }
    FilterWidgetState none;
    none.arrowDown(0);
    EXPECT_EQ(none.highlighted(), 0);
}

TEST(FilterWidgetState, LabelFilterKeepsTheWordsOfTheLanguage) {
    const Language english("en"), arabic("ar");
    EXPECT_EQ(FilterWidgetState::filteredName("Drinks مشروبات", english), "Drinks");
    EXPECT_EQ(FilterWidgetState::filteredName("Drinks مشروبات", arabic), "مشروبات");
    EXPECT_EQ(FilterWidgetState::filteredName("  مشروبات Cold 2 ", english), "Cold 2");
    EXPECT_EQ(FilterWidgetState::filteredName("Drinks", arabic), "");
}

// A tap reads the catalogue once: that read prices the add and is all the
// new line's display shows; an add merged into a line reads once too.
TEST_F(ProductListStateTest, ATapMakesOneReadThatAlsoFillsTheNewLine) {
    struct Case {
        const char* name;
        bool unitsHidden;
        const char* read;
        size_t units;
    };
    for (const Case& c : {Case{"units shown", false, "getVariationEntry:11,units", 2},
                          Case{"units hidden", true, "getVariationEntry:11", 0}}) {
        AppGlobals::userRoles.clear();
        if (c.unitsHidden)
            AppGlobals::userRoles = {"unit"};
        emptyCart();
        ProductShowWidgetState panel(m_home->session(),
                                     ProductShowWidgetState::Collaborators{m_reads, nullptr});
        panel.start();
        settle();
        m_reads->calls.clear();

        m_reads->holding = true;
        m_state->addVariation(ProductAdd{11, {}, {}, false});
        ASSERT_EQ(m_reads->waiting().size(), 1u) << c.name;
        EXPECT_TRUE(cart().empty()) << c.name << ": nothing is added before the read answers";
        m_reads->holding = false;
        m_reads->drain();
        FakeSalesReads::settle();

        EXPECT_EQ(m_reads->calls, std::vector<std::string>{c.read}) << c.name;
        ASSERT_EQ(cart().size(), 1u) << c.name;
        EXPECT_EQ(cart()[0]["price"], 5.5) << c.name;
        ASSERT_EQ(panel.lines().size(), 1u) << c.name;
        const auto& line = *panel.lines()[0];
        EXPECT_EQ(line.status(), CartLineWidgetState::Status::ready) << c.name;
        EXPECT_EQ(line.name(), "Coffee") << c.name;
        EXPECT_EQ(line.basePrice(), 5.5) << c.name;
        EXPECT_EQ(line.units().size(), c.units) << c.name;

        m_reads->calls.clear();
        m_state->addVariation(ProductAdd{11, {}, {}, false});
        settle();
        EXPECT_EQ(m_reads->calls, std::vector<std::string>{c.read}) << c.name << ": merged add";
        EXPECT_EQ(cart()[0]["quantity"], 2.0) << c.name;
    }
}

} // namespace
