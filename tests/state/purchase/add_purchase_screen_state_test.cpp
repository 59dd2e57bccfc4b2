/*
 * Drives the purchase entry from an empty form to a sent purchase and compares the JSON body, the
 * messages and the routes. Locations and payment methods are stored locally, so a test stores them
 * before entry() builds the state and loads them; ready() goes on to fill in what the checks ask
 * for. A fixed clock and a scripted date picker make the dates in the body predictable. The chosen
 * location also lives in the settings, which outlast a single state object.
 */
#include "state/purchase/add_purchase_screen_state.h"

#include "controller/business_location_controller.h"
#include "controller/payment_method_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_date_time_picker.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "typed_amount_cases.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const char* const searchPath = "/public/connector/api/product";

// Two products: one whose variation group is a dummy (two variations, the
// second without stock details), one with named variations.
Json searchAnswer() {
    // The numbers come in mixed forms on purpose: as text, as plain numbers, as the unreadable "x"
    // and left out. The four variations become suggestions 0 to 3 in this order.
    return Json::parse(R"({"data": [
      {"id": 5, "name": "Water", "product_variations": [{"is_dummy": 1, "variations": [
         {"id": 51, "name": "DUMMY", "sub_sku": "W1", "default_purchase_price": "0.5000",
          "sell_price_inc_tax": "1.0000", "variation_location_details": [{"qty_available": "24.0000"}]},
         {"id": 52, "name": "DUMMY", "sub_sku": "W2", "default_purchase_price": 10,
          "sell_price_inc_tax": "2"}]}]},
      {"id": 6, "name": "Shirt", "product_variations": [{"is_dummy": 0, "variations": [
         {"id": 61, "name": "Red", "sub_sku": "S-R", "default_purchase_price": "x",
          "variation_location_details": []},
         {"id": 62, "name": "Blue", "sub_sku": "S-B"}]}]}]})");
}

class AddPurchaseStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        // Installed before any state is built, so a new entry takes its purchase date from the
        // fixed time.
        Clock::setInstance(&m_clock);
        signIn();
        m_fake.script("GET", searchPath, FakeReply::json(200, searchAnswer()));
    }

    void storeLocations(std::initializer_list<std::pair<long long, const char*>> locations) {
        for (auto [id, name] : locations) {
            BusinessLocation location;
            location.id = id;
            location.name = name;
            runTask(BusinessLocationController().addBusinessLocation(location));
        }
    }
    // The two methods belong to different locations. The account id is ten times the method id, so
    // cash with id 7 must show up in a body as account 70.
    void storeMethods() {
        for (auto [id, location, name] : {std::tuple{7LL, 1LL, "cash"}, std::tuple{8LL, 2LL, "card"}}) {
            PaymentMethod method;
            method.id = id;
            method.businessLocationId = location;
            method.name = name;
            method.label = std::string(name) + " label";
            method.accountId = id * 10;
            runTask(PaymentMethodController().addPaymentMethod(method));
        }
    }
    // Builds a state and runs its three loads to the end. What a test wants listed has to be
    // stored or scripted before this call.
    std::unique_ptr<AddPurchaseScreenState> entry() {
        auto state = std::make_unique<AddPurchaseScreenState>(&m_shell, &m_picker);
        runTask(state->fetchSuppliers());
        runTask(state->_loadPaymentMethods());
        runTask(state->_loadBusinessLocations());
        return state;
    }
    // Three characters are the fewest that start a search. The scripted answer ignores the text,
    // so the shirts are found under "wat" too. The result is a copy and stays valid when choosing
    // it closes the suggestions; at() throws if the index is too high.
    PurchaseSuggestion suggestion(std::unique_ptr<AddPurchaseScreenState>& state, size_t index) {
        runTask(state->searchProducts("wat"));
        return state->suggestions().at(index);
    }
    // Everything the checks ask for: the supplier, one line, location, status.
    std::unique_ptr<AddPurchaseScreenState> ready() {
        // The only stored location is chosen by entry() itself, so no choice follows here. A
        // payment method is not among the checks; a test that wants one calls storeMethods()
        // first.
        storeLocations({{1, "Main"}});
        auto state = entry();
        state->chooseSupplier(state->suppliers().at(0));
        state->addProductToTable(suggestion(state, 0));
        state->setStatus("Received");
        return state;
    }

    // Loading and adding contacts share one path, so the method tells them apart.
    std::vector<RecordedRequest> contactPosts() const {
        std::vector<RecordedRequest> posts;
        for (const auto& request : m_fake.requestsTo("/public/connector/api/contactapi"))
            if (request.method == "POST")
                posts.push_back(request);
        return posts;
    }

    // The seconds are there to show that the body leaves them out: 14:35:20 is sent as 14:35.
    FakeClock m_clock{DateTime::fromLocal(2024, 7, 9, 14, 35, 20)};
    FakeDateTimePicker m_picker;
    RecordingShellEvents m_shell;
};

// The checks run in a fixed order: supplier, product, location, status. Each step repairs one
// failure and expects the next.
TEST_F(AddPurchaseStateTest, ChecksStopAtTheFirstFailure) {
    auto state = entry();
    runTask(state->_submitPurchase());
    // Everything is missing, yet only the first message is shown.
    EXPECT_EQ(m_shell.allMessages(), "Please select a supplier\n");
    state->chooseSupplier(state->suppliers().at(0));
    EXPECT_EQ(state->firstFailedCheck(), "Please add at least one product");
    state->addProductToTable(suggestion(state, 0));
    EXPECT_EQ(state->firstFailedCheck(), "Please select a business location");
    // With no location stored and none chosen, any id is taken.
    state->chooseLocation(4);
    EXPECT_EQ(state->firstFailedCheck(), "Please select a purchase status");
    state->setStatus("Pending");
    EXPECT_EQ(state->firstFailedCheck(), std::nullopt);
    EXPECT_TRUE(m_fake.requestsTo("/connector/api/purchase").empty());
}

TEST_F(AddPurchaseStateTest, FullBodyAndTheListAfterwards) {
    // Must come before ready(), which loads the methods and so settles on the first one.
    storeMethods();
    auto state = ready();
    state->referenceNumber = " PO-9 ";
    // The currency prefix and the blanks are dropped, leaving 12.5; three pieces make 37.5.
    state->editUnitPrice(state->lines()[0].key, "QR 12.5 ");
    state->editQuantity(state->lines()[0].key, "3");
    // Set after the line edits, because an edit can write the amount anew from the total.
    state->setAmountText("20");
    // The answer has to be in place before the picker is asked.
    m_picker.answer(QDate(2024, 6, 30));
    runTask(state->pickPaidOnDate());
    // 37.50 less the 20.00 paid.
    EXPECT_EQ(state->dueAmountText(), "QR 17.50");
    runTask(state->_submitPurchase());
    const auto sent = m_fake.requestsTo("/connector/api/purchase");
    ASSERT_EQ(sent.size(), 1u);
    // The text is compared whole, so key order and number form count: money is written as 0.0, the
    // quantity as 3. The status goes out in lower case, the reference keeps its blanks, dates have
    // the month first, and a picked payment date is midnight.
    EXPECT_EQ(
        sent[0].body,
        R"({"contact_id":3,"ref_no":" PO-9 ","transaction_date":"07/09/2024 14:35","status":"received",)"
        R"("location_id":1,"final_total":37.5,"total_before_tax":37.5,"discount_type":"fixed",)"
        R"("discount_amount":0.0,"tax_amount":0.0,"shipping_charges":0.0,"purchases":[{"product_id":5,)"
        R"("variation_id":51,"quantity":3,"purchase_price":12.5,"pp_without_discount":12.5,)"
        R"("discount_percent":0.0,"purchase_price_inc_tax":12.5,"default_sell_price":1.0,"item_tax":0.0,)"
        R"("purchase_line_tax_id":null}],"payment":[{"amount":20.0,"method":"cash","account_id":70,)"
        R"("paid_on":"06/30/2024 00:00"}]})");
    EXPECT_EQ(m_shell.messages().back().text, "Purchase created successfully!");
    EXPECT_EQ(m_shell.routes().back().name, "PurchaseManagementPage");
    // Saving does not clear the lines.
    EXPECT_EQ(state->lines().size(), 1u);
}

TEST_F(AddPurchaseStateTest, TypedAmountsAreRefusedAtTheFieldOrSentExactly) {
    // Ties an edit method to the error it sets and to the JSON key it ends up under, so both price
    // fields go through the same cases.
    struct Field {
        const char* name;
        void (AddPurchaseScreenState::*edit)(long long, const std::string&);
        std::optional<std::string> PurchaseLine::*error;
        const char* key;
    };
    const std::string purchasePath = "/connector/api/purchase";
    // One entry screen throughout: a refused save keeps it as it was typed.
    auto state = ready();
    // Edits find a line by its key, not by its position.
    const long long key = state->lines()[0].key;
    const auto sent = [&] { return m_fake.requestsTo(purchasePath); };
    // The last unit price typed stays in the line while the selling prices are tried, so the
    // shared cases have to end on an accepted one.
    for (const Field& field : {Field{"unit price", &AddPurchaseScreenState::editUnitPrice,
                                     &PurchaseLine::unitPriceError, "purchase_price"},
                               Field{"selling price", &AddPurchaseScreenState::editSellingPrice,
                                     &PurchaseLine::sellingPriceError, "default_sell_price"}})
        for (const TypedAmountCase& c : typedAmountCases()) {
            SCOPED_TRACE(std::string(field.name) + " " + c.typed);
            m_fake.clearRequests();
            ((*state).*field.edit)(key, c.typed);
            // A line edit can refill the amount, so a plain 0 is put in afterwards and the field
            // under test alone decides whether the save goes through.
            state->setAmountText("0");
            runTask(state->_submitPurchase());
            // An empty refusal means the text is accepted, and then the error must be empty too.
            EXPECT_EQ(state->lines()[0].*field.error, c.refusal);
            if (c.refusal) {
                EXPECT_TRUE(sent().empty()) << "nothing is sent";
                EXPECT_EQ(m_shell.messages().back().text, "Form is invalid. Please correct the errors.");
                continue;
            }
            // Stops here on a wrong count, since the next line reads the first request.
            ASSERT_EQ(sent().size(), 1u);
            EXPECT_EQ(sent()[0].json()["purchases"][0][field.key], c.sent);
        }

    // The amount paid may be left empty (nothing paid yet); the rest as above.
    for (const TypedAmountCase& c : typedAmountCases()) {
        SCOPED_TRACE("amount " + c.typed);
        m_fake.clearRequests();
        state->setAmountText(c.typed);
        runTask(state->_submitPurchase());
        // The shared cases may refuse an empty text, as a price needs a value. For the amount paid
        // that refusal does not apply, and the purchase must go out.
        const bool refused = c.refusal && !c.typed.empty();
        EXPECT_EQ(state->amountError(), refused ? c.refusal : std::nullopt);
        ASSERT_EQ(sent().size(), refused ? 0u : 1u);
        if (!refused) {
            EXPECT_EQ(sent()[0].json()["payment"][0]["amount"], c.sent);
        }
    }

    struct QuantityCase {
        const char* typed;
        std::optional<std::string> refusal;
    };
    // Only whole numbers from zero up pass: "2.5" and "-2" are refused with different messages,
    // while the blanks around 4 are ignored.
    for (const QuantityCase& c :
         {QuantityCase{"", "Please enter a quantity"},
          QuantityCase{"2.5", "Please enter a whole number, such as 3"},
          QuantityCase{"-2", "Quantity cannot be negative"}, QuantityCase{" 4 ", std::nullopt}}) {
        SCOPED_TRACE(std::string("quantity ") + c.typed);
        m_fake.clearRequests();
        state->editQuantity(key, c.typed);
        runTask(state->_submitPurchase());
        EXPECT_EQ(state->lines()[0].quantityError, c.refusal);
        ASSERT_EQ(sent().size(), c.refusal ? 0u : 1u);
        if (!c.refusal) {
            EXPECT_EQ(sent()[0].json()["purchases"][0]["quantity"], 4);
        }
    }

    // Choosing the suggestion again writes the quantity anew and drops its refusal.
    state->editQuantity(key, "x");
    // The check alone writes the refusal into the line, without a save.
    EXPECT_FALSE(state->checkTypedFields());
    ASSERT_TRUE(state->lines()[0].quantityError);
    // The suggestion is the variation already in the table, so its line is changed and no second
    // one appears.
    state->addProductToTable(suggestion(state, 0));
    EXPECT_FALSE(state->lines()[0].quantityError);
    EXPECT_TRUE(state->checkTypedFields());
}

// storeMethods() is not called, so there is nothing to choose. The body still carries one payment,
// with an empty method and account 0.
TEST_F(AddPurchaseStateTest, NoPaymentMethodStillSendsAnEmptyOne) {
    auto state = ready();
    EXPECT_EQ(state->chosenPaymentMethodId(), std::nullopt);
    const Json payment = state->purchaseBody()["payment"][0];
    EXPECT_EQ(payment["method"], "");
    EXPECT_EQ(payment["account_id"], 0);
    // Compares the written form, because 0 and 0.0 are equal as numbers but not as text.
    EXPECT_EQ(payment["amount"].dump(), "0.0");
}

TEST_F(AddPurchaseStateTest, RefusedPurchaseKeepsEverythingAndSecondPressIsIgnored) {
    auto state = ready();
    // The 300 ms delay keeps the first save under way while the second is pressed.
    m_fake.script("POST", "/connector/api/purchase",
                  FakeReply{422, R"({"message":"bad date"})", "application/json", 300});
    LogCapture log;
    auto first = state->_submitPurchase();
    // The flag is already set when the call first gives up control; that is what the second press
    // runs into.
    EXPECT_TRUE(state->isSaving());
    // Returns without sending. The first save is awaited afterwards, so the count below covers
    // both.
    runTask(state->_submitPurchase());
    runTask(std::move(first));
    EXPECT_EQ(m_fake.requestsTo("/connector/api/purchase").size(), 1u);
    EXPECT_EQ(m_shell.messages().back().text.rfind("Failed to create purchase: ", 0), 0u);
    EXPECT_NE(m_shell.messages().back().text.find("bad date"), std::string::npos);
    EXPECT_TRUE(log.contains("the purchase error was "));
    // No route is opened, so the user stays on the entry and can correct it.
    EXPECT_TRUE(m_shell.routes().empty());
    EXPECT_FALSE(state->isSaving());
}

// A stored location that matches the setting wins, otherwise the first stored one is taken. With
// none stored, the setting stands as it is, even if empty.
TEST_F(AddPurchaseStateTest, LocationSettlesOnTheStoredOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<long long, const char*>> stored;
        std::optional<long long> setting;
        std::optional<long long> chosen;
    };
    for (const Case& c :
         {Case{"unset", {{1, "Main"}, {2, "Branch"}}, std::nullopt, 1},
          Case{"unknown", {{1, "Main"}, {2, "Branch"}}, 9, 1},
          Case{"known", {{1, "Main"}, {2, "Branch"}}, 2, 2}, Case{"none stored, setting kept", {}, 5, 5},
          Case{"none stored, none set", {}, std::nullopt, std::nullopt}}) {
        // The rows and the setting are both cleared, as each would otherwise carry over into the
        // next case.
        execSql("DELETE FROM BusinessLocations");
        Settings::instance().remove(SettingsKeys::selectedLocationId);
        if (c.setting)
            Settings::instance().setInt(SettingsKeys::selectedLocationId, *c.setting);
        for (const auto& [id, name] : c.stored)
            storeLocations({{id, name}});
        auto state = entry();
        EXPECT_EQ(state->chosenLocationId(), c.chosen) << c.name;
        // The choice is written back: an unknown 9 in the settings has become 1 afterwards.
        EXPECT_EQ(Settings::instance().getInt(SettingsKeys::selectedLocationId), c.chosen) << c.name;
    }
    // The last case left nothing stored or set. The first choice, 3, is taken and saved; a later 4
    // changes nothing.
    auto state = entry();
    state->chooseLocation(3);
    EXPECT_EQ(Settings::instance().getInt(SettingsKeys::selectedLocationId), 3);
    state->chooseLocation(4);
    EXPECT_EQ(state->chosenLocationId(), 3);
}

// Only location 2 is stored, yet the method of location 1 is listed too and, being first, is the
// one chosen. Methods are not filtered by location.
TEST_F(AddPurchaseStateTest, EveryPaymentMethodIsListedAndTheFirstChosen) {
    storeMethods();
    storeLocations({{2, "Branch"}});
    auto state = entry();
    ASSERT_EQ(state->paymentMethods().size(), 2u);
    EXPECT_EQ(state->paymentMethods()[1].name, "card");
    EXPECT_EQ(state->chosenPaymentMethodId(), state->paymentMethods()[0].id);
}

TEST_F(AddPurchaseStateTest, SuppliersAndTheSupplierDialog) {
    auto state = entry();
    ASSERT_EQ(state->suppliers().size(), 1u);
    EXPECT_EQ(AddPurchaseScreenState::supplierEntry(state->suppliers()[0]),
              "Doha Supplies - Doha Supplies W.L.L.");
    Contact plain;
    plain.name = "Qatar Paper";
    // An empty business name leaves out the dash as well.
    plain.supplierBusinessName = "";
    EXPECT_EQ(AddPurchaseScreenState::supplierEntry(plain), "Qatar Paper");
    state->chooseSupplier(state->suppliers()[0]);

    state->supplierName = "Qatar Paper";
    // The name alone is not enough: the dialog is refused and nothing is posted.
    EXPECT_FALSE(runTask(state->saveSupplier()));
    EXPECT_TRUE(contactPosts().empty());

    state->supplierMobile = " +974 5555 ";
    state->supplierBusinessName = " QP ";
    // Left running, so that the next call meets a save under way and returns false without
    // posting.
    auto first = state->saveSupplier();
    EXPECT_FALSE(runTask(state->saveSupplier()));
    EXPECT_TRUE(runTask(std::move(first)));
    const auto posted = contactPosts();
    ASSERT_EQ(posted.size(), 1u);
    // The blanks around mobile and business name are trimmed.
    EXPECT_EQ(
        posted[0].body,
        R"({"first_name":"Qatar Paper","type":"supplier","mobile":"+974 5555","supplier_business_name":"QP"})");
    EXPECT_EQ(m_shell.messages().back().text, "Supplier added successfully");
    // The supplier list may still be loading again when the save returns.
    QTest::qWaitFor([&state] { return state->suppliers().size() == 2; });
    EXPECT_EQ(state->suppliers().size(), 2u);
    // The new supplier is listed but not chosen, and the typed name stays in its field.
    EXPECT_EQ(state->chosenSupplier()->id, 3);
    EXPECT_EQ(state->supplierName, "Qatar Paper");

    m_fake.script("POST", "/public/connector/api/contactapi", FakeReply::text(500, "down"));
    // True even though the server failed: false is kept for a save that was not sent, and the
    // failure shows only as a message.
    EXPECT_TRUE(runTask(state->saveSupplier()));
    EXPECT_EQ(m_shell.messages().back().text.rfind("Failed to add supplier: ", 0), 0u);
}

TEST_F(AddPurchaseStateTest, SupplierLoadFailureIsShownInRed) {
    m_fake.script("GET", "/public/connector/api/contactapi", FakeReply::text(500, "down"));
    auto state = entry();
    EXPECT_TRUE(state->suppliers().empty());
    // entry() loads the suppliers first, so their failure is the first message.
    EXPECT_EQ(m_shell.messages().at(0).kind, MessageKind::error);
    EXPECT_EQ(m_shell.messages().at(0).text.rfind("Failed to load contacts: ", 0), 0u);
}

TEST_F(AddPurchaseStateTest, ASupplierFailureAfterTheEntryClosedTouchesNothingOfIt) {
    m_fake.script("GET", "/public/connector/api/contactapi", FakeReply{500, "down", "text/plain", 200});
    // A shell of its own, so that it can be destroyed before the answer comes.
    auto shell = std::make_unique<RecordingShellEvents>();
    auto state = std::make_unique<AddPurchaseScreenState>(shell.get(), &m_picker);
    // Runs up to the wait for the answer, which is held back for 200 ms.
    QCoro::Task<void> fetch = state->fetchSuppliers();
    // The state goes before the shell it points to. When the answer arrives both are gone, so what
    // is left of the task must not use either.
    state.reset();
    shell.reset();
    runTask(std::move(fetch));
    EXPECT_TRUE(m_shell.messages().empty());
}

TEST_F(AddPurchaseStateTest, SuggestionsPerVariationWithTheirNumbersAsTheyAre) {
    const auto results = AddPurchaseScreenState::suggestionsOf(searchAnswer());
    ASSERT_EQ(results.size(), 4u);
    // In a dummy group the product name stands alone; in any other the variation name follows
    // after a dash.
    EXPECT_EQ(results[0].name, "Water");
    EXPECT_EQ(results[1].name, "Water");
    EXPECT_EQ(results[2].name, "Shirt - Red");
    EXPECT_EQ(results[3].name, "Shirt - Blue");
    // Prices are not padded to two places: "0.5000" reads 0.5 and the number 10 reads 10.0.
    EXPECT_EQ(results[0].subtitle(), "QR 0.5 • W1");
    EXPECT_EQ(results[0].stockText(), "Stock: 24.0");
    EXPECT_EQ(results[1].subtitle(), "QR 10.0 • W2");
    // Missing stock details and an empty list of them both read as 0, without the decimal that a
    // delivered quantity gets.
    EXPECT_EQ(results[1].stockText(), "Stock: 0");
    EXPECT_EQ(results[2].stockText(), "Stock: 0");
    // A price that cannot be read becomes 0 instead of failing the whole answer.
    EXPECT_EQ(results[2].unitPrice, 0);
    EXPECT_EQ(results[1].sellingPrice, 2);
}

TEST_F(AddPurchaseStateTest, SearchAsksFromTheThirdCharacter) {
    auto state = entry();
    runTask(state->searchProducts("wa"));
    EXPECT_TRUE(m_fake.requestsTo(searchPath).empty());
    EXPECT_FALSE(state->showsSuggestions());
    // The blank counts as a character, so this is long enough to ask.
    runTask(state->searchProducts("w a"));
    const auto sent = m_fake.requestsTo(searchPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/public/connector/api/product?per_page=5&name=w%20a&sku=w%20a");
    EXPECT_TRUE(state->showsSuggestions());
    // per_page limits products, not suggestions: two products give four entries here.
    EXPECT_EQ(state->suggestions().size(), 4u);

    m_fake.script("GET", searchPath, FakeReply::text(500, "down"));
    runTask(state->searchProducts("wat"));
    // A failed search leaves the earlier suggestions in place.
    EXPECT_EQ(state->suggestions().size(), 4u);
}

TEST_F(AddPurchaseStateTest, OvertakenSuggestionsAreDropped) {
    auto state = entry();
    m_fake.script("GET", searchPath, FakeReply{200, searchAnswer().dump(), "application/json", 300});
    auto slow = state->searchProducts("wat");
    // Two characters send nothing, but they still overtake the search under way, so its late
    // answer must not open the list again.
    runTask(state->searchProducts("wa"));
    runTask(std::move(slow));
    EXPECT_FALSE(state->showsSuggestions());
    EXPECT_TRUE(state->suggestions().empty());
}

TEST_F(AddPurchaseStateTest, SameSuggestionTwiceRaisesTheQuantity) {
    auto state = entry();
    QSignalSpy added(state.get(), &AddPurchaseScreenState::lineAdded);
    QSignalSpy refreshed(state.get(), &AddPurchaseScreenState::lineRefreshed);
    state->addProductToTable(suggestion(state, 0));
    // Adding a new line leaves the amount at 0.00; it also empties the search field and closes the
    // suggestions.
    EXPECT_EQ(state->amountText(), "0.00");
    EXPECT_EQ(state->searchText(), "");
    EXPECT_FALSE(state->showsSuggestions());
    state->editUnitPrice(state->lines()[0].key, "10");
    state->addProductToTable(suggestion(state, 0));
    ASSERT_EQ(state->lines().size(), 1u);
    EXPECT_EQ(state->lines()[0].quantity, 2);
    // The second choice keeps the typed price of 10 and raises the quantity from 1 to 2.
    EXPECT_EQ(state->netTotal(), 20);
    EXPECT_EQ(state->amountText(), "20.00");
    // Counts lines, not pieces.
    EXPECT_EQ(state->totalItemsText(), "1");
    EXPECT_EQ(added.count(), 1);
    // Just the repeated choice refreshes the line; the price typed in between sends no such
    // signal.
    EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(AddPurchaseStateTest, CellTextsAndTheAmountField) {
    auto state = entry();
    state->addProductToTable(suggestion(state, 0));
    state->addProductToTable(suggestion(state, 2));
    const long long first = state->lines()[0].key;
    const long long second = state->lines()[1].key;
    state->editUnitPrice(first, "4");
    state->editQuantity(second, "2.5");
    // A text that is no whole number counts as 0 in the totals.
    EXPECT_EQ(state->lines()[1].quantity, 0);
    state->editQuantity(second, "-2");
    state->editUnitPrice(second, "QR1");
    // 1 x 4 for the first line and -2 x 1 for the second. The negative quantity is calculated with
    // here and refused only when saving.
    EXPECT_EQ(state->netTotal(), 2);
    state->setAmountText("50");
    // Paying more than the total gives a negative rest: 2 - 50.
    EXPECT_EQ(state->dueAmountText(), "QR -48.00");
    state->editSellingPrice(first, "9");
    // Any 50 typed before is lost: even an edit to the selling price, which leaves the total
    // alone, writes the total into the amount.
    EXPECT_EQ(state->amountText(), "2.00");
    state->setAmountText("");
    // An empty amount counts as nothing paid.
    EXPECT_EQ(state->dueAmountText(), "QR 2.00");
    // purchaseBody() does not run the checks, so it carries the -2 as it stands.
    EXPECT_EQ(state->purchaseBody()["purchases"][1]["quantity"], -2);

    state->removeLine(first);
    EXPECT_EQ(state->lines().size(), 1u);
    EXPECT_EQ(state->totalItemsText(), "1");
    // The key still finds its line after the line before it is gone.
    state->removeLine(second);
    EXPECT_EQ(state->netTotal(), 0);
    EXPECT_EQ(state->amountText(), "0.00");
}

TEST_F(AddPurchaseStateTest, PickedDatesAreMidnightAndCancelChangesNothing) {
    auto state = entry();
    m_picker.answer(FakeDateTimePicker::Cancel{});
    runTask(state->pickPurchaseDate());
    // Cancelling keeps the time of day too, while a picked date replaces it with midnight.
    EXPECT_EQ(state->purchaseDate(), m_clock.now());
    m_picker.answer(QDate(2024, 1, 2));
    runTask(state->pickPurchaseDate());
    EXPECT_EQ(state->purchaseDate(), DateTime::fromLocal(2024, 1, 2));
    // The picker opens on the date held so far, still 9 July because the first question was
    // cancelled.
    EXPECT_EQ(m_picker.dateQuestions().back().initial, QDate(2024, 7, 9));
    EXPECT_EQ(m_picker.dateQuestions().back().first, QDate(2000, 1, 1));
    EXPECT_EQ(m_picker.dateQuestions().back().last, QDate(2101, 1, 1));
}

} // namespace
