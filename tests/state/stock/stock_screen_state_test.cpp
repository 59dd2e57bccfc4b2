/*
 * Runs the stock screen's state against a local SQLite store and a fake back office. Products,
 * their locations and variations are put in the store, and the stock lines are served by the fake.
 * The usual path is to fetch the list, filter it or open a product's popup, edit the rows, then
 * save and look at the request that was sent. The selected location in settings ties the steps
 * together: it limits the products listed, the lines shown and the place the saved stock goes to.
 */
#include "database/sqlite/product_location_sqlite.h"
#include "database/sqlite/product_sqlite.h"
#include "database/sqlite/variation_sqlite.h"
#include "fake_back_office_fixture.h"
#include "fake_date_time_picker.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/stock/stock_screen_state.h"
#include "store_inputs.h"
#include "typed_amount_cases.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const std::string savePath = "/connector/api/opening-stock-save";

std::vector<std::string> names(const std::vector<ProductModel>& products) {
    std::vector<std::string> out;
    for (const ProductModel& p : products)
        out.push_back(p.name);
    return out;
}

// Builds one stock line as the server would send it; extra is merged last, so it can replace a
// default such as the null exp_date.
Json line(Json quantity, long long location, Json purchaseLineId, Json extra = Json::object()) {
    Json l = {{"quantity", quantity},
              {"purchase_price", "2.50"},
              {"purchase_line_id", purchaseLineId},
              {"exp_date", nullptr},
              {"lot_number", nullptr},
              {"transaction_date", "2025-01-01 10:00:00"},
              {"purchase_line_note", nullptr},
              {"location_id", location}};
    l.update(extra);
    return l;
}

} // namespace

// Signs in and selects location 1 before each test, under a fixed clock that supplies the dates
// sent and offered.
class StockScreenStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        Clock::setInstance(&m_clock);
        signIn();
        Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    }
    void TearDown() override {
        Clock::setInstance(nullptr);
        BackOfficeTest::TearDown();
    }

    // The variation's id is ten times the product's, so product 3 has variation 30, the key its
    // saved stock is found under. Without a variation the product is listed but its popup cannot
    // open.
    void addProduct(long long id, const std::string& name, const std::string& sku, long long location = 1,
                    bool withVariation = true) {
        runTask(ProductSqlite().insertProduct(StoreInputs::productMap({id, name, sku})));
        runTask(ProductLocationSqlite().insertProductLocation(id, location));
        if (withVariation)
            runTask(VariationSqlite().insertVariation({{"variation_id", id * 10},
                                                       {"product_id", id},
                                                       {"template_name", "DUMMY"},
                                                       {"variation_name", "DUMMY"},
                                                       {"sub_sku", sku},
                                                       {"dpp_inc_tax", "1.00"},
                                                       {"sp_inc_tax", "2.00"}}));
    }

    // Wraps the lines in the nesting of the server's reply, under the product's id as text.
    void serveStock(long long productId, Json lines) {
        m_fake.data()["opening_stock"][std::to_string(productId)] = {{"p", {{"v", std::move(lines)}}}};
    }

    // The product's card as the store lists it (the search would open its popup).
    static ProductModel productNamed(const std::string& name) {
        for (const ProductModel& p : runTask(ProductController().getProductCards(std::nullopt, name)))
            if (p.name == name)
                return p;
        throw std::runtime_error("no product " + name);
    }

    // The body of the latest save. With no save recorded it gives a null value, since back() on an
    // empty list is undefined.
    Json savedBody() const {
        const auto requests = m_fake.requestsTo(savePath);
        return requests.empty() ? Json() : requests.back().json();
    }

    FakeClock m_clock{DateTime::fromLocal(2026, 3, 5, 14, 7, 9)};
    // Built with the fixture, before SetUp stores the location, so the location has to be read
    // later, when the list is fetched.
    StockScreenState m_state;
};

TEST_F(StockScreenStateTest, ShowsFiveProductsAndFiltersByNameOrSku) {
    // Gives Cola 11 to Cola 17 and Tea 18 to Tea 22, with SKU1 to SKU12, so a name's number is ten
    // above its SKU's.
    for (int i = 1; i <= 12; ++i)
        addProduct(i, (i <= 7 ? "Cola " : "Tea ") + std::to_string(10 + i), "SKU" + std::to_string(i));
    // Belongs to location 2, so it matches "cola" and "diet" by name but must not be listed.
    addProduct(50, "Diet cola", "DC-1", 2);
    runTask(m_state.fetchProducts());
    EXPECT_EQ(names(m_state.shownProducts()),
              (std::vector<std::string>{"Cola 11", "Cola 12", "Cola 13", "Cola 14", "Cola 15"}));

    runTask(m_state.filterProducts("COLA"));
    EXPECT_EQ(names(m_state.shownProducts()),
              (std::vector<std::string>{"Cola 11", "Cola 12", "Cola 13", "Cola 14", "Cola 15"}))
        << "first five of seven matches, not the other location's Diet cola";
    runTask(m_state.filterProducts("diet"));
    EXPECT_TRUE(m_state.shownProducts().empty()) << "only the selected location's";
    // Found by SKU in another letter case; only the twelfth product has it, named Tea 22.
    runTask(m_state.filterProducts("sku12"));
    EXPECT_EQ(names(m_state.shownProducts()), (std::vector<std::string>{"Tea 22"}));
    runTask(m_state.filterProducts(""));
    EXPECT_EQ(m_state.shownProducts().size(), 5u);
}

// A scanner may type while the screen still reads; the text is searched
// once the list is there, case folded beyond ASCII.
TEST_F(StockScreenStateTest, TextTypedWhileTheListIsReadIsSearchedOnceItIs) {
    addProduct(1, "Çay Karak", "K1");
    addProduct(2, "ÇAY Sade", "S2");
    addProduct(3, "Kebab", "K3");
    // The read is started but not awaited, so the filter text below arrives before there is a list
    // to search.
    QCoro::Task<void> fetching = m_state.fetchProducts();
    m_state.filterProducts("çay");
    runTask(std::move(fetching));
    // ÇAY Sade was stored second but comes first, as a capital A sorts before a small one.
    EXPECT_EQ(names(m_state.shownProducts()), (std::vector<std::string>{"ÇAY Sade", "Çay Karak"}));
    runTask(m_state.filterProducts(""));
    EXPECT_EQ(m_state.shownProducts().size(), 3u);
}

TEST_F(StockScreenStateTest, OneMatchOpensThePopupOnceWhileItIsBeingOpenedOrShown) {
    addProduct(1, "Karak", "K1");
    addProduct(2, "Kebab", "K2");
    serveStock(1, Json::array({line(5, 1, 101), line(7, 2, 102)}));
    // The script answers in place of the served data, with the same lines but 200 ms late, so the
    // next searches arrive while the first popup is still opening.
    m_fake.script("GET", "/connector/api/opening-stock-add/1", [](const RecordedRequest&) {
        FakeReply reply = FakeReply::json(
            200,
            {{"data", {{"purchases", {{"p", {{"v", Json::array({line(5, 1, 101), line(7, 2, 102)})}}}}}}}});
        reply.delayMs = 200;
        return reply;
    });
    runTask(m_state.fetchProducts());
    QSignalSpy ready(&m_state, &StockScreenState::popupReady);
    // Each of the three texts matches Karak alone, so each would open the popup by itself.
    m_state.filterProducts("kar");
    m_state.filterProducts("kara");
    m_state.filterProducts("karak");
    ASSERT_TRUE(ready.wait(3000));
    // Waits longer than the reply's delay, so a second opening would have shown itself by the time
    // of the counts.
    QTest::qWait(300);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(m_fake.requestsTo("/connector/api/opening-stock-add/1").size(), 1u);
    ASSERT_EQ(m_state.rows().size(), 1u) << "the other location's line is left out";
    EXPECT_EQ(m_state.rows()[0].quantity, "5");
    EXPECT_EQ(m_state.popupVariationId(), 10);

    // The screen has to report the closing; until then a single match opens nothing.
    m_state.popupClosed();
    m_state.filterProducts("karak ");
    m_state.filterProducts("karak");
    EXPECT_TRUE(ready.wait(3000)) << "open again once the popup is closed";
}

TEST_F(StockScreenStateTest, QuantitiesShowAsTheirTextAndGoOutWhole) {
    addProduct(3, "Rice", "R3");
    // The same field arrives as a text, a decimal number, null, a fraction and an integer, one
    // form for each row. The last row also carries a date and a note.
    serveStock(3,
               Json::array({line("5", 1, 1), line(5.0, 1, 2), line(nullptr, 1, 3), line(2.5, 1, 4),
                            line(4, 1, 5, {{"exp_date", "2027-01-31"}, {"purchase_line_note", "shelf"}})}));
    runTask(m_state.fetchProducts());
    EXPECT_TRUE(runTask(m_state.openStockPopup(productNamed("Rice"))).isDone());
    std::vector<std::string> shown;
    for (const auto& row : m_state.rows())
        shown.push_back(row.quantity);
    // The number 5.0 keeps its decimal in the text, and null becomes an empty field.
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "5.0", "", "2.5", "4"}));
    EXPECT_EQ(m_state.rows()[4].expDate, "2027-01-31");
    EXPECT_EQ(m_state.rows()[4].note, "shelf");

    // The rows with no quantity and with 2.5 stop the whole save, so the valid rows are not sent
    // either.
    const ScreenOutcome refused = runTask(m_state.saveChanges());
    EXPECT_EQ(refused,
              ScreenOutcome::message("Form is invalid. Please correct the errors.", MessageKind::error));
    EXPECT_TRUE(m_fake.requestsTo(savePath).empty()) << "a refused quantity is never sent as 0";
    EXPECT_EQ(m_state.rows()[3].quantityError, "Please enter a whole number, such as 3");
    EXPECT_EQ(m_state.rows()[2].quantityError, "Please enter a quantity")
        << "an empty quantity would overwrite the stock the server holds";
    // "5.0" has a decimal point but a whole value, so it is accepted.
    EXPECT_EQ(m_state.rows()[1].quantityError, std::nullopt);

    m_state.rows()[2].quantity = "0";
    // Spaces around the number are ignored: this goes out as 3.
    m_state.rows()[3].quantity = " 3 ";
    FakeDateTimePicker picker;
    // Becomes row 5, after the five served lines.
    m_state.addNewEntry();
    picker.answer(QDate(2027, 3, 5));
    runTask(m_state.pickExpiryDate(5));
    ASSERT_EQ(picker.dateQuestions().size(), 1u);
    // The row has no date yet, so the picker starts at the fixed clock's day.
    EXPECT_EQ(picker.dateQuestions()[0].initial, QDate(2026, 3, 5));
    EXPECT_EQ(picker.dateQuestions()[0].first, QDate(2000, 1, 1));
    EXPECT_EQ(picker.dateQuestions()[0].last, QDate(2101, 1, 1));
    // The one prepared answer is used up, so this question comes back without a date and the row
    // must keep its own.
    runTask(m_state.pickExpiryDate(4)); // cancelled
    EXPECT_EQ(m_state.rows()[4].expDate, "2027-01-31");

    QSignalSpy saved(&m_state, &StockScreenState::popupSaved);
    EXPECT_TRUE(runTask(m_state.saveChanges()).isDone());
    EXPECT_EQ(saved.count(), 1);
    const Json body = savedBody();
    EXPECT_EQ(body["product_id"], 3);
    // The stock is grouped by location and then by variation: location 1, variation 30.
    const Json& entries = body["stocks"]["1"]["30"];
    ASSERT_EQ(entries.size(), 6u);
    // Compares the exact text, key order included. The date sent is the clock's day and not the
    // line's old 2025-01-01, while the line id goes back as served.
    EXPECT_EQ(entries[0].dump(),
              R"({"quantity":5,"purchase_price":"2.50","exp_date":null,"lot_number":null,)"
              R"("purchase_line_note":null,"transaction_date":"2026-03-05","purchase_line_id":1})");
    EXPECT_EQ(entries[1]["quantity"], 5) << "5.0 goes out as the integer";
    EXPECT_EQ(entries[2]["quantity"], 0);
    EXPECT_EQ(entries[3]["quantity"], 3);
    // An added row comes from no served line, so its line id is null. The quantity left empty is
    // sent as 0 and the empty cost as an empty text.
    EXPECT_EQ(entries[5].dump(),
              R"({"quantity":0,"purchase_price":"","exp_date":"2027-03-05","lot_number":null,)"
              R"("purchase_line_note":null,"transaction_date":"2026-03-05","purchase_line_id":null})");
}

TEST_F(StockScreenStateTest, AnAddedRowsTypedFiguresAreRefusedOrSentAsTyped) {
    addProduct(3, "Rice", "R3");
    serveStock(3, Json::array());
    runTask(m_state.fetchProducts());
    runTask(m_state.openStockPopup(productNamed("Rice")));
    m_state.addNewEntry();
    // Kept across all the saves below, so nothing in the loops may add or reload rows, which could
    // leave this reference dangling.
    StockScreenState::Row& row = m_state.rows().back();
    // An added row may leave both empty: quantity 0, the cost as its text.
    for (const TypedAmountCase& c : typedAmountCases()) {
        SCOPED_TRACE("unit cost " + c.typed);
        // Cleared each time, so the count below is 0 or 1 for this case alone.
        m_fake.clearRequests();
        row.unitCost = c.typed;
        runTask(m_state.saveChanges());
        // The shared cases are reused here with one exception: an empty cost is allowed, even
        // where the case lists a refusal for it.
        const bool refused = c.refusal && !c.typed.empty();
        EXPECT_EQ(row.unitCostError, refused ? c.refusal : std::nullopt);
        ASSERT_EQ(m_fake.requestsTo(savePath).size(), refused ? 0u : 1u);
        if (!refused) {
            EXPECT_EQ(savedBody()["stocks"]["1"]["30"][0]["purchase_price"], c.typed);
        }
    }
    // A valid cost leaves the quantity as the only thing that can stop the save.
    row.unitCost = "2";
    for (const TypedAmountCase& c : typedAmountCases()) {
        SCOPED_TRACE("quantity " + c.typed);
        m_fake.clearRequests();
        row.quantity = c.typed;
        runTask(m_state.saveChanges());
        // Quantities are whole: 12.5 is refused like the rest.
        const bool sent = c.typed.empty();
        EXPECT_EQ(row.quantityError.has_value(), !sent);
        ASSERT_EQ(m_fake.requestsTo(savePath).size(), sent ? 1u : 0u);
        if (sent) {
            EXPECT_EQ(savedBody()["stocks"]["1"]["30"][0]["quantity"], 0);
        }
    }
}

TEST_F(StockScreenStateTest, NoPopupWithoutVariationLocationOrAReadableStock) {
    // Stored without a variation, while Tea has one and fails later for other reasons.
    addProduct(4, "Loose", "L4", 1, false);
    addProduct(5, "Tea", "T5");
    runTask(m_state.fetchProducts());
    QSignalSpy ready(&m_state, &StockScreenState::popupReady);
    QSignalSpy told(&m_state, &StockScreenState::toldChanged);

    const ScreenOutcome noVariation = runTask(m_state.openStockPopup(productNamed("Loose")));
    EXPECT_EQ(noVariation.kind(), MessageKind::error);
    EXPECT_NE(noVariation.text().find("No variation"), std::string::npos);
    // The caller of a search gets no outcome to show, so the error is kept in told() and announced
    // by the signal.
    m_state.filterProducts("loose");
    ASSERT_TRUE(told.wait(3000)) << "the search path tells it too";
    EXPECT_EQ(m_state.told()->kind(), MessageKind::error);

    m_fake.script("GET", "/connector/api/opening-stock-add/5", FakeReply::json(500, {{"message", "down"}}));
    LogCapture log;
    // The server's 500 reaches the user as a message with a fixed beginning; what follows it is
    // not pinned.
    const ScreenOutcome failed = runTask(m_state.openStockPopup(productNamed("Tea")));
    EXPECT_EQ(
        failed.text().rfind("Failed to load stock data: Exception: Error fetching purchase stocks: ", 0), 0u)
        << failed.text();
    EXPECT_TRUE(log.contains("Error fetching stock data: ")) << log.all();

    // Lets the server answer normally again, so the next refusal can come only from the missing
    // location.
    m_fake.clearScripts();
    const ProductModel tea = productNamed("Tea"); // the location's products are read with the location
    Settings::instance().remove(SettingsKeys::selectedLocationId);
    EXPECT_EQ(runTask(m_state.openStockPopup(tea)).kind(), MessageKind::error);
    EXPECT_EQ(ready.count(), 0);
    // Each failed opening must release the busy mark, or later ones would be turned away.
    EXPECT_FALSE(m_state.popupBusy());
}

TEST_F(StockScreenStateTest, ASecondSaveWhileOneRunsSendsNothingAndAFailureKeepsThePopup) {
    addProduct(6, "Milk", "M6");
    runTask(m_state.fetchProducts());
    runTask(m_state.openStockPopup(productNamed("Milk")));
    m_state.addNewEntry();
    // The late reply holds the first save open long enough for a second one to be tried.
    m_fake.script("POST", savePath, [](const RecordedRequest&) {
        FakeReply reply = FakeReply::json(500, {{"message", "busy"}});
        reply.delayMs = 200;
        return reply;
    });
    QSignalSpy saved(&m_state, &StockScreenState::popupSaved);
    // Runs up to its wait for the server and is held, not awaited, so the state is already saving
    // on the next line.
    auto first = m_state.saveChanges();
    EXPECT_TRUE(m_state.isSaving());
    // The second save ends at once with a plain done and no message, leaving the first to report
    // its own result.
    EXPECT_TRUE(runTask(m_state.saveChanges()).isDone());
    const ScreenOutcome failed = runTask(std::move(first));
    EXPECT_EQ(m_fake.requestsTo(savePath).size(), 1u);
    EXPECT_EQ(failed.text().rfind("Failed to save stock data: Exception: Error saving product stock: ", 0),
              0u)
        << failed.text();
    EXPECT_EQ(saved.count(), 0);
    // The typed row survives the failure, and with saving switched off the user can try again.
    EXPECT_EQ(m_state.rows().size(), 1u);
    EXPECT_FALSE(m_state.isSaving());
}
