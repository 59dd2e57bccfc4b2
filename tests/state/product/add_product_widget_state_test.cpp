/*
 * Drives the add-product form against a fake server and a local store, from loaded choices and
 * typed prices to the request body and what the shell is told. A save checks the fields, posts the
 * product, copies it back into the store and then leaves the form: the screen host is replaced,
 * the dialog host finishes. The fixture stores the choices first, form() loads them, and filled()
 * adds enough input to pass the checks. The fake server and the recording shell are shared by all
 * forms of one test, so tests that save in a loop clear the requests between rounds.
 */
#include "state/product/add_product_widget_state.h"

#include "controller/brand_controller.h"
#include "controller/business_location_controller.h"
#include "controller/product_controller.h"
#include "controller/taxonomy_controller.h"
#include "controller/unit_controller.h"
#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"
#include "typed_amount_cases.h"

#include <QSignalSpy>

namespace {

const char* const productPath = "/public/connector/api/product";
using Host = AddProductWidgetState::Host;

// The form over a store holding two units, one brand, one category and the
// locations Main (1), Branch (2) and Airport (3).
class AddProductStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        for (auto [id, name] : {std::pair{1, "Piece"}, std::pair{2, "Kilogram"}}) {
            UnitModel unit;
            unit.id = id;
            unit.actualName = name;
            unit.shortName = name;
            runTask(UnitController().addUnit(unit));
        }
        BrandModel brand;
        brand.id = 4;
        brand.name = "Al Rawabi";
        runTask(BrandController().addBrand(brand));
        TaxonomyModel category;
        category.id = 9;
        category.name = "Drinks";
        category.categoryType = "product";
        runTask(TaxonomyController().addTaxonomy(category));
        for (auto [id, name] : {std::pair{1, "Main"}, std::pair{2, "Branch"}, std::pair{3, "Airport"}}) {
            BusinessLocation location;
            location.id = id;
            location.name = name;
            runTask(BusinessLocationController().addBusinessLocation(location));
        }
    }

    // Runs the loading of the choices to its end before handing the form out. The dialog's own
    // tick of the first location depends on that, as does any check on units, brands or locations.
    std::unique_ptr<AddProductWidgetState> form(Host host, std::string sku = {}) {
        auto state = std::make_unique<AddProductWidgetState>(host, std::move(sku), &m_shell);
        runTask(state->_fetchDropdownOptions());
        return state;
    }
    // A form that passes the checks (without prices it does not).
    std::unique_ptr<AddProductWidgetState> filled(Host host, bool priced = true) {
        // The unit is chosen by its id as text, the way the choices list it; the body later
        // carries it as the number 2. Purchase 8 and selling 10 are a valid pair, so a test that
        // spoils one field sees that field's error alone.
        auto state = form(host);
        state->name = "Laban";
        state->unitId = "2";
        state->setProductType("single");
        if (priced) {
            state->editPurchasePrice("8");
            state->editSellingPrice("10");
        }
        return state;
    }
    // The sends are picked out by method as well as path, because fetching the whole product list
    // is a GET on the same path and would otherwise be counted as a save.
    std::vector<RecordedRequest> posts() const {
        std::vector<RecordedRequest> sent;
        for (const auto& request : m_fake.requestsTo(productPath))
            if (request.method == "POST")
                sent.push_back(request);
        return sent;
    }

    // The forms get a pointer to this recorder. As a fixture member it outlives the forms that a
    // test body creates, and it gathers messages and steps over the whole test.
    RecordingShellEvents m_shell;
};

TEST_F(AddProductStateTest, ChoicesComeFromTheStoreAndOnlyTheDialogTicksTheFirstLocation) {
    auto screen = form(Host::screen);
    EXPECT_EQ(screen->units(), (std::vector<ChoiceEntry>{{"1", "Piece"}, {"2", "Kilogram"}}));
    EXPECT_EQ(screen->brands(), (std::vector<ChoiceEntry>{{"4", "Al Rawabi"}}));
    EXPECT_EQ(screen->categories(), (std::vector<ChoiceEntry>{{"9", "Drinks"}}));
    EXPECT_EQ(screen->locations().size(), 3u);
    EXPECT_TRUE(screen->chosenLocations().empty());
    EXPECT_TRUE(screen->sku.empty());

    auto dialog = form(Host::dialog, "6281");
    EXPECT_EQ(dialog->sku, "6281");
    EXPECT_EQ(dialog->chosenLocations(), std::vector<std::string>{"1"});
    // The automatic tick is an ordinary choice: toggling the same location takes it away and
    // leaves none.
    dialog->toggleLocation("1");
    EXPECT_TRUE(dialog->chosenLocations().empty());
}

TEST_F(AddProductStateTest, FailedChecksSendNothing) {
    auto state = form(Host::screen);
    // With nothing filled in, one save reports all three missing fields at once and shows a single
    // message.
    runTask(state->save());
    EXPECT_EQ(state->fieldErrors().name, "Please enter product name");
    EXPECT_EQ(state->fieldErrors().unit, "Please select unit");
    EXPECT_EQ(state->fieldErrors().productType, "Please enter product type");
    EXPECT_FALSE(state->showsPrices());
    EXPECT_EQ(m_shell.messages(),
              (std::vector<RecordingShellEvents::Message>{
                  {"Form is invalid. Please correct the errors.", MessageKind::error, 3000}}));

    // Blanks are a name, sent as typed.
    state->name = "   ";
    state->unitId = "1";
    state->setProductType("single");
    // Zero is accepted as a purchase price; it is not treated as a missing one.
    state->editPurchasePrice("0");
    state->editSellingPrice("5");
    EXPECT_FALSE(state->check().any());
    // check() has just passed, yet nothing has gone out: checking is separate from sending, and
    // only the save below posts.
    EXPECT_TRUE(posts().empty());
    runTask(state->save());
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0].json()["name"], "   ");
}

TEST_F(AddProductStateTest, BodyCarriesTheTwentyKeysInOrder) {
    auto state = filled(Host::screen);
    state->sku = "LB-1";
    state->categoryId = "9";
    state->brandId = "4";
    // Locations are kept in the order they were ticked, not by id: 3 then 1 gives "Airport, Main"
    // here and ["3","1"] in the body.
    state->toggleLocation("3");
    state->toggleLocation("1");
    // These edits replace the 8 and 10 from filled(). The purchase price is sent as typed, 80.125,
    // while its tax-inclusive twin is rounded to 80.13. A margin of 25 gives 80.125 x 1.25 =
    // 100.15625, sent as 100.16.
    state->editPurchasePrice("80.125");
    state->editMargin("25");
    EXPECT_EQ(state->chosenLocationNames(), "Airport, Main");
    runTask(state->save());
    ASSERT_EQ(posts().size(), 1u);
    // The raw text is compared rather than parsed JSON, so the order of the keys and the way
    // numbers are written, such as 25.0, are part of the check.
    EXPECT_EQ(
        posts()[0].body,
        R"({"name":"Laban","sku":"LB-1","barcode_type":"C128","unit_id":2,"category_id":9,)"
        R"("product_locations":["3","1"],"enable_stock":1,"product_description":"This is Data From windows pos",)"
        R"("expiry_period":12,"expiry_period_type":"months","tax_type":"exclusive","type":"single",)"
        R"("single_dpp":80.125,"single_dpp_inc_tax":80.13,"profit_percent":25.0,"single_dsp":100.16,)"
        R"("single_dsp_inc_tax":100.16,"submit_type":"submit","created_by":1,"kitchen_id":50})");
}

TEST_F(AddProductStateTest, UntouchedOrUnreadablePricesAreZeroAndNoCategoryIsZero) {
    auto state = filled(Host::screen, false);
    state->editSellingPrice("abc");
    // The body is built directly, without save(), because the checks would refuse "abc" and no
    // body would be seen.
    const Json body = state->productBody();
    EXPECT_EQ(body["category_id"], 0);
    EXPECT_EQ(body["product_locations"], Json::array());
    for (const char* key :
         {"single_dpp", "single_dpp_inc_tax", "profit_percent", "single_dsp", "single_dsp_inc_tax"})
        EXPECT_EQ(body[key].dump(), "0.0") << key;
}

// Each typed amount is tried in both price fields. It must either be refused with the error on
// that field and no request, or arrive in the body under that field's key with the expected value.
TEST_F(AddProductStateTest, TypedPricesAreRefusedAtTheFieldOrSentExactly) {
    using Errors = AddProductWidgetState::FieldErrors;
    // Pointers to members let one loop edit either field and read the matching error, so both
    // prices are held to the same table.
    struct Field {
        const char* name;
        void (AddProductWidgetState::*edit)(const std::string&);
        std::optional<std::string> Errors::*error;
        const char* key;
    };
    for (const Field& field :
         {Field{"purchase", &AddProductWidgetState::editPurchasePrice, &Errors::purchasePrice, "single_dpp"},
          Field{"selling", &AddProductWidgetState::editSellingPrice, &Errors::sellingPrice, "single_dsp"}})
        for (TypedAmountCase c : typedAmountCases()) {
            // The loop variable is a copy, so the empty case can be swapped for its own
            // expectation below without changing the shared table.
            SCOPED_TRACE(std::string(field.name) + " " + c.typed);
            // A price left empty is no slip: it goes as 0.
            if (c.typed.empty())
                c = TypedAmountCase{"", std::nullopt, 0.0};
            // The counts below cover one save each, so sends from earlier rounds have to go first.
            m_fake.clearRequests();
            auto state = filled(Host::screen);
            ((*state).*field.edit)(c.typed);
            runTask(state->save());
            EXPECT_EQ(state->fieldErrors().*field.error, c.refusal);
            if (c.refusal) {
                EXPECT_TRUE(posts().empty()) << "nothing is sent";
                // Messages are not cleared between rounds, which is why the last one is read and
                // not the first.
                EXPECT_EQ(m_shell.messages().back().text, "Form is invalid. Please correct the errors.");
                continue;
            }
            ASSERT_EQ(posts().size(), 1u);
            EXPECT_EQ(posts()[0].json()[field.key], c.sent);
        }

    // The margin may be left out or negative, but not be text.
    auto state = filled(Host::screen);
    // "1,5" is refused because the comma makes it text rather than a number.
    for (auto [typed, refused] : {std::pair{"", false}, std::pair{"-20", false}, std::pair{"1,5", true}}) {
        state->editMargin(typed);
        EXPECT_EQ(state->check().margin.has_value(), refused) << typed;
    }
}

// One edit by the user. The order of steps matters, as the field edited last decides which of the
// others is worked out anew.
struct PriceStep {
    char field; // 'p' purchase, 'm' margin, 's' selling
    const char* text;
};
// Expected texts after all steps. A typed field keeps its text, such as "25", while a calculated
// one has two decimals, such as "50.00".
struct PriceCase {
    const char* name;
    std::vector<PriceStep> steps;
    const char* purchaseIncTax;
    const char* margin;
    const char* selling;
};

// Margin is a percentage of the purchase price: 80 with 25 sells at 100.00, and typing 120 instead
// gives (120 - 80) / 80 = 50.00. A new purchase price of 100 keeps the margin and moves the
// selling price to 125.00. A zero or negative margin leaves the selling price alone, and without a
// purchase price above zero no margin is worked out from the selling price.
TEST_F(AddProductStateTest, PriceCalculatorsFollowTheEdits) {
    const std::vector<PriceCase> cases{
        {"margin sets selling", {{'p', "80"}, {'m', "25"}}, "80.00", "25", "100.00"},
        {"selling sets margin", {{'p', "80"}, {'m', "25"}, {'s', "120"}}, "80.00", "50.00", "120"},
        {"new purchase keeps margin", {{'p', "80"}, {'m', "25"}, {'p', "100"}}, "100.00", "25", "125.00"},
        {"no purchase price", {{'s', "50"}}, "", "", "50"},
        {"zero purchase price", {{'p', "0"}, {'s', "50"}}, "0.00", "", "50"},
        {"empty purchase, margin", {{'m', "20"}}, "", "20", "0.00"},
        {"zero margin", {{'p', "10"}, {'s', "30"}, {'m', "0"}}, "10.00", "0", "30"},
        {"negative margin", {{'p', "10"}, {'s', "30"}, {'m', "-5"}}, "10.00", "-5", "30"},
        {"letters", {{'p', "ab"}}, "0.00", "", ""},
    };
    for (const PriceCase& c : cases) {
        // A new form for each case, so no price carries over. The choices are not loaded, since
        // the calculators do not need them.
        AddProductWidgetState state(Host::screen, {}, &m_shell);
        for (const PriceStep& step : c.steps) {
            if (step.field == 'p')
                state.editPurchasePrice(step.text);
            else if (step.field == 'm')
                state.editMargin(step.text);
            else
                state.editSellingPrice(step.text);
        }
        EXPECT_EQ(state.purchasePriceIncTax(), c.purchaseIncTax) << c.name;
        EXPECT_EQ(state.margin(), c.margin) << c.name;
        EXPECT_EQ(state.sellingPrice(), c.selling) << c.name;
    }
}

// A fraction is not cut down to a whole number, and a sign, a trailing letter, an empty text,
// null, a list or an absent key all give no id. The save then has to fall back on the whole list.
TEST_F(AddProductStateTest, ProductIdIsAnIntegerOrATextOfDigits) {
    EXPECT_EQ(AddProductWidgetState::productIdOf(Json::parse(R"({"product_id": 12})")), 12);
    EXPECT_EQ(AddProductWidgetState::productIdOf(Json::parse(R"({"product_id": "12"})")), 12);
    for (const char* other :
         {R"({"product_id": 12.5})", R"({"product_id": "12a"})", R"({"product_id": "-3"})",
          R"({"product_id": ""})", R"({"product_id": null})", R"({"product_id": [12]})", R"({"success": 1})"})
        EXPECT_EQ(AddProductWidgetState::productIdOf(Json::parse(other)), std::nullopt) << other;
}

TEST_F(AddProductStateTest, SavedProductIsCopiedByItsIdOrWithTheWholeList) {
    struct Case {
        Json productId; // null: absent
        // Path of the GET that must follow the post: the single product when the answer holds a
        // usable id, otherwise the list.
        std::string fetched;
        MessageKind kind;
    };
    // Products 1 and 2 are stored by the first two saves; the whole list then
    // stops at product 1, already stored, and says the copy failed.
    for (const Case& c :
         {Case{Json(1), "/public/connector/api/product/1", MessageKind::success},
          Case{Json("2"), "/public/connector/api/product/2", MessageKind::success},
          Case{Json(1.5), productPath, MessageKind::error}, Case{Json(), productPath, MessageKind::error}}) {
        // The last two cases expect the same GET. Without clearing, the fourth would be satisfied
        // by the request of the third.
        m_fake.clearRequests();
        Json answer = {{"success", 1}};
        if (!c.productId.is_null())
            answer["product_id"] = c.productId;
        m_fake.script("POST", productPath, FakeReply::json(201, answer));
        auto state = filled(Host::screen);
        runTask(state->save());
        bool fetched = false;
        // All requests are searched, because the post is recorded here too and the position of the
        // fetch is not fixed.
        for (const auto& request : m_fake.requests())
            fetched = fetched || (request.method == "GET" && request.path == c.fetched);
        EXPECT_TRUE(fetched) << c.productId.dump();
        EXPECT_EQ(m_shell.messages().back().kind, c.kind) << c.productId.dump();
        // The form is replaced in all four cases, even when the copy failed: the product is on the
        // server by then.
        EXPECT_EQ(m_shell.steps().back().move, RecordingShellEvents::Move::replaceWith);
    }
    // Shows that the copy reached the local store, with its variation, and was not merely fetched.
    EXPECT_EQ(runTask(ProductController().getVariations(2)).size(), 1u);
    EXPECT_EQ(m_shell.messages().front().text, "Product added successfully!");
}

TEST_F(AddProductStateTest, ScreenReplacesItselfWithAFreshForm) {
    auto state = filled(Host::screen);
    // The spy has to be connected before the save. It then counts two changes, one as saving
    // starts and one as it ends.
    QSignalSpy saving(state.get(), &AddProductWidgetState::savingChanged);
    runTask(state->save());
    EXPECT_EQ(m_shell.steps(),
              (std::vector<RecordingShellEvents::Step>{
                  {RecordingShellEvents::Move::replaceWith, {"AddProductWidget", Json(), ""}}}));
    EXPECT_EQ(m_shell.messages().back(),
              (RecordingShellEvents::Message{"Product added successfully!", MessageKind::success, 3000}));
    EXPECT_EQ(saving.count(), 2);
    EXPECT_FALSE(state->isSaving());
}

// The dialog closes onto the sale it was opened from: no screen is opened
// in its place, which would leave that sale unreachable.
TEST_F(AddProductStateTest, DialogClosesOntoTheSaleItWasOpenedFrom) {
    // Capturing starts before the save so that the line logged on the way is caught.
    LogCapture log;
    auto state = filled(Host::dialog);
    QSignalSpy finished(state.get(), &AddProductWidgetState::finished);
    runTask(state->save());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(m_shell.steps().empty());
    EXPECT_EQ(m_shell.messages(), (std::vector<RecordingShellEvents::Message>{
                                      {"Product added successfully!", MessageKind::success, 3000}}));
    EXPECT_TRUE(log.contains("Product Data JSON:"));
    // Location 1 was never picked by the test; it is the dialog's own tick, and it is sent like a
    // chosen one.
    EXPECT_EQ(posts()[0].json()["product_locations"], Json::array({"1"}));
}

TEST_F(AddProductStateTest, SecondPressDuringASaveSendsNothingInEitherHost) {
    for (Host host : {Host::screen, Host::dialog}) {
        m_fake.clearRequests();
        m_fake.script("POST", productPath,
                      FakeReply{200, R"({"success":1,"product_id":1})", "application/json", 300});
        auto state = filled(host);
        // The task is held instead of being run to its end. Saving is already true on the next
        // line, so the flag is set within the call itself, and the second press meets it.
        auto first = state->save();
        EXPECT_TRUE(state->isSaving());
        runTask(state->save());
        // The first save is finished before counting, so the single post is the total of both
        // presses.
        runTask(std::move(first));
        EXPECT_EQ(posts().size(), 1u);
    }
}

// A scanner's code while the dialog is open: handed on while the form is
// as it opened (its own tick of the first location included), kept once
// the user changed anything, refused with the code named while a save runs.
TEST_F(AddProductStateTest, AScanIsHandedOnOnlyFromTheFormAsItOpened) {
    using Scan = AddProductWidgetState::Scan;
    // A code passed in at opening belongs to the form as it opened, so a filled SKU alone does not
    // count as a change.
    auto state = form(Host::dialog, "4800001234511");
    ASSERT_EQ(state->chosenLocations(), std::vector<std::string>{"1"});
    EXPECT_EQ(state->scanArrived("6281000000011"), Scan::handedOn);
    // Each edit touches a different part of the form, including a shortened SKU and a second
    // location beside the ticked one. Any one of them is enough to keep the form.
    const std::vector<std::function<void(AddProductWidgetState&)>> edits = {
        [](AddProductWidgetState& s) { s.name = "B"; },
        [](AddProductWidgetState& s) { s.sku = "48000012345"; },
        [](AddProductWidgetState& s) { s.unitId = "1"; },
        [](AddProductWidgetState& s) { s.toggleLocation("2"); },
        [](AddProductWidgetState& s) { s.editSellingPrice("1"); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        // A new form per edit, so that each change is shown to be enough without help from the
        // ones before.
        auto edited = form(Host::dialog, "4800001234511");
        edits[i](*edited);
        EXPECT_EQ(edited->scanArrived("6281000000011"), Scan::kept) << i;
    }
    // Handing on and keeping are both silent; a message appears only for the refusal below.
    EXPECT_TRUE(m_shell.messages().empty());

    m_fake.script("POST", productPath, FakeReply{200, R"({"success":1,"product_id":1})", "application/json", 300});
    auto saving = filled(Host::dialog);
    auto save = saving->save();
    ASSERT_TRUE(saving->isSaving());
    EXPECT_EQ(saving->scanArrived("6281000000011"), Scan::refused);
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text, "Saving the new product: scan 6281000000011 again once it is saved.");
    // The pending save is run out while the form it works on still exists.
    runTask(std::move(save));
}

TEST_F(AddProductStateTest, FailedSendKeepsTheFormAndSaysWhy) {
    m_fake.script("POST", productPath, FakeReply::json(422, {{"message", "bad"}}));
    auto state = filled(Host::screen);
    runTask(state->save());
    EXPECT_TRUE(m_shell.steps().empty());
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].kind, MessageKind::error);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the status code may stand anywhere after it.
    EXPECT_EQ(m_shell.messages()[0].text.rfind("Error adding product: ", 0), 0u);
    EXPECT_NE(m_shell.messages()[0].text.find("422"), std::string::npos);
    // What was typed is still there and saving is off again, so the user can correct the form and
    // press save once more.
    EXPECT_EQ(state->name, "Laban");
    EXPECT_FALSE(state->isSaving());
}

TEST_F(AddProductStateTest, ProductOnTheServerButNotStoredHereLeavesWithARedMessage) {
    // The post succeeds and names product 1, but fetching that product fails, so the two halves of
    // a save end differently.
    m_fake.script("POST", productPath, FakeReply::json(201, {{"product_id", 1}}));
    m_fake.script("GET", "/public/connector/api/product/1", FakeReply::text(500, "down"));
    auto state = filled(Host::screen);
    runTask(state->save());
    // The form is left despite the error. The server already has the product, and another save
    // from the same form would post it again.
    ASSERT_EQ(m_shell.steps().size(), 1u);
    const auto& message = m_shell.messages().back();
    EXPECT_EQ(message.kind, MessageKind::error);
    EXPECT_EQ(message.text.rfind("Product added on the server, but not stored here: ", 0), 0u);
    EXPECT_NE(message.text.find("500"), std::string::npos);
}

} // namespace
