/*
 * Drives a sale session through adds, line edits, panel edits and checkouts, and compares the cart
 * it holds, the values it hands to the checkout and the signals it sends. A test usually stores
 * the addition method in the settings, builds a session over a stored sale, attaches spies or a
 * log capture, then acts, so that what is counted comes from the action alone. Carts are compared
 * as dumped JSON, where key order and 2 against 2.0 matter. The checkout tests pass in a recording
 * routine whose tasks end when the test says so, which lets them look at the session while a sale
 * is still being finished.
 */
#include "state/home_widget/sale/sale_session.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "recording_checkout.h"
#include "recording_shell_events.h"
#include "sale/line_dialog.h"
#include "sale/weight_code.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Every signal of a session, counted, with the index the line signals carry.
struct Spies {
    // The spies connect here, so build this after the session and before the edit under test;
    // signals sent earlier are not counted.
    explicit Spies(SaleSession& s)
        : inserted(&s, &SaleSession::lineInserted), changed(&s, &SaleSession::lineChanged),
          removed(&s, &SaleSession::lineRemoved), totals(&s, &SaleSession::totalsChanged),
          contact(&s, &SaleSession::contactChanged), service(&s, &SaleSession::serviceChanged),
          running(&s, &SaleSession::checkoutRunningChanged) {}
    // "inserted 1" and the like, for each signal sent, in a fixed order.
    std::string sent() const {
        std::string text;
        const auto each = [&text](const char* name, const QSignalSpy& spy) {
            // The first argument alone is written, and a signal without arguments is written as
            // its bare name, as with "service".
            for (const auto& arguments : spy)
                text += std::string(text.empty() ? "" : ", ") + name +
                        (arguments.isEmpty() ? std::string() : " " + arguments.at(0).toString().toStdString());
        };
        each("inserted", inserted);
        each("changed", changed);
        each("removed", removed);
        each("totals", totals);
        each("contact", contact);
        each("service", service);
        each("running", running);
        return text;
    }
    // The constructor's list follows this order, which is the order members are initialised in.
    QSignalSpy inserted, changed, removed, totals, contact, service, running;
};

// A sale holding coffee (11) at 5.50 and a shirt (21) at 20.00, one each.
OrderEdit twoLines() {
    // Quantities and prices are written as reals because the dumps are compared as text. The sub
    // total starts at 5.5 + 20 = 25.5, the base for the totals expected in the cases below.
    OrderEdit sale;
    sale.cart = Json::parse(R"([{"variationId":11,"price":5.5,"quantity":1.0},
                                {"variationId":21,"price":20.0,"quantity":1.0}])");
    return sale;
}

// One add to the two-line sale with everything it should lead to: the lines, the sub total and the
// signals text.
struct AddCase {
    const char* name;
    const char* method; // nullptr: the setting unset
    ProductAdd add;
    const char* lines;  // after the add, as dumped JSON
    double subTotal;
    const char* sent;
    // GoogleTest finds this by argument lookup and prints the case's name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class SaleSessionAddTest : public PosTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(SaleSessionAddTest, LinesTotalsAndSignals) {
    const AddCase& c = GetParam();
    // A null method removes the setting, which is a different case from an empty text; the empty
    // text is covered by the merge cases further down.
    if (c.method)
        Settings::instance().setString(SettingsKeys::productAdditionMethod, c.method);
    else
        Settings::instance().remove(SettingsKeys::productAdditionMethod);
    SaleSession session(twoLines());
    Spies spies(session);
    // The log is compared as a whole, so an add that wrote a second line, or none, would fail the
    // case.
    LogCapture log;
    session.add(c.add);
    // Parsing and dumping again drops the line breaks and indents of the raw literals but keeps
    // the key order and the .0 of the reals.
    const std::string expected = Json::parse(c.lines).dump();
    EXPECT_EQ(session.cart().dump(), expected);
    // The checkout values must hold the same lines as the session's own cart straight after the
    // add, with no further call in between.
    EXPECT_EQ(session.checkoutValues().cart.dump(), expected);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Updated selected variations: " + expected});
    EXPECT_DOUBLE_EQ(session.subTotal(), c.subTotal);
    EXPECT_EQ(spies.sent(), c.sent);
}

// Shared by the two cases that must append in spite of a coffee line being there: the "new"
// method, and a weighed price under a merging method. Both total 5.5 + 20 + 5.5 = 31.
const char* const kCoffeeTwice = R"([{"variationId":11,"price":5.5,"quantity":1.0},
    {"variationId":21,"price":20.0,"quantity":1.0},{"variationId":11,"price":5.5,"quantity":1.0}])";

INSTANTIATE_TEST_SUITE_P(
    MethodWeighedMerge, SaleSessionAddTest,
    ::testing::Values(
        AddCase{"UnsetMergesIntoTheSecondLine", nullptr, ProductAdd{21, 2.0, 99.0, false},
                R"([{"variationId":11,"price":5.5,"quantity":1.0},{"variationId":21,"price":20.0,"quantity":3.0}])",
                65.5, "changed 1, totals 65.5"},
        AddCase{"IncQtyMergesOneMore", "incQty", ProductAdd{11, std::nullopt, 5.5, false},
                R"([{"variationId":11,"price":5.5,"quantity":2.0},{"variationId":21,"price":20.0,"quantity":1.0}])",
                31.0, "changed 0, totals 31"},
        AddCase{"NewAppends", "new", ProductAdd{11, std::nullopt, 5.5, false}, kCoffeeTwice, 31.0,
                "inserted 2, totals 31"},
        AddCase{"WeighedPriceNeverMerges", "incQty", ProductAdd{11, std::nullopt, 5.5, true}, kCoffeeTwice,
                31.0, "inserted 2, totals 31"},
        AddCase{"WeighedQuantityMerges", "incQty", ProductAdd{11, 0.25, 5.5, false},
                R"([{"variationId":11,"price":5.5,"quantity":1.25},{"variationId":21,"price":20.0,"quantity":1.0}])",
                26.875, "changed 0, totals 26.875"},
        AddCase{"OtherVariationAppends", "incQty", ProductAdd{31, std::nullopt, 0.0, false},
                R"([{"variationId":11,"price":5.5,"quantity":1.0},{"variationId":21,"price":20.0,"quantity":1.0},
                    {"variationId":31,"price":0.0,"quantity":1.0}])",
                25.5, "inserted 2"}));

// The merge rule over a sale's stored lines: which line an add goes to and
// what that line keeps.
struct MergeCase {
    // Also the suffix of the generated test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    const char* stored; // the sale's lines before the add
    const char* method;
    ProductAdd add;
    const char* lines; // after it, as dumped JSON
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class SaleSessionMergeTest : public PosTest, public ::testing::WithParamInterface<MergeCase> {};

// The cart alone is compared here; signals, totals and the log line are left to the add cases
// above.
TEST_P(SaleSessionMergeTest, AddsOrMergesByTheMethod) {
    const MergeCase& c = GetParam();
    Settings::instance().setString(SettingsKeys::productAdditionMethod, c.method);
    OrderEdit sale;
    sale.cart = Json::parse(c.stored);
    SaleSession session(sale);
    session.add(c.add);
    EXPECT_EQ(session.cart().dump(), Json::parse(c.lines).dump());
}

// The stored price differs from the 9.0 some adds carry, so a merge that took over the add's price
// would show up as a wrong 7.5.
const char* const kMergeEdited = R"([{"variationId":5,"price":7.5,"quantity":1.0}])";
// Holds a unit and a description after the three basic keys, to show that a merge rewrites the
// quantity in place and neither drops nor moves the others.
const char* const kMergeWithUnit =
    R"([{"variationId":5,"price":15.0,"quantity":1.0,"unit":{"id":3,"short_name":"dz"},"description":"hot"}])";

// The expected texts also pin the number type: a stored quantity of 1 merged with 1.0 comes out as
// 2.0, while the stored price and the text id stay as they were. Anything but "new" merges, an
// unknown or empty method included. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Rule, SaleSessionMergeTest,
    ::testing::Values(
        // A new line holds exactly three keys, price and quantity as reals.
        MergeCase{"NewLineDefaults", "[]", "incQty", ProductAdd{5, std::nullopt, std::nullopt, false},
                  R"([{"variationId":5,"price":0.0,"quantity":1.0}])"},
        MergeCase{"NewLineGiven", "[]", "incQty", ProductAdd{5, 2.0, 3.0, false},
                  R"([{"variationId":5,"price":3.0,"quantity":2.0}])"},
        // An edited price survives a later tap that carries another price.
        MergeCase{"MergeKeepsEditedPrice", kMergeEdited, "incQty", ProductAdd{5, std::nullopt, 9.0, false},
                  R"([{"variationId":5,"price":7.5,"quantity":2.0}])"},
        MergeCase{"MergeKeepsUnitAndKeys", kMergeWithUnit, "incQty", ProductAdd{5, 2.0, 1.25, false},
                  R"([{"variationId":5,"price":15.0,"quantity":3.0,"unit":{"id":3,"short_name":"dz"},
                       "description":"hot"}])"},
        MergeCase{"AnyOtherMethodMerges", kMergeEdited, "whatever",
                  ProductAdd{5, std::nullopt, std::nullopt, false},
                  R"([{"variationId":5,"price":7.5,"quantity":2.0}])"},
        MergeCase{"EmptyMethodMerges", kMergeEdited, "", ProductAdd{5, std::nullopt, std::nullopt, false},
                  R"([{"variationId":5,"price":7.5,"quantity":2.0}])"},
        MergeCase{
            "NewMethodAppends", kMergeEdited, "new", ProductAdd{5, std::nullopt, 9.0, false},
            R"([{"variationId":5,"price":7.5,"quantity":1.0},{"variationId":5,"price":9.0,"quantity":1.0}])"},
        MergeCase{
            "OtherVariationAppends", kMergeEdited, "incQty", ProductAdd{6, std::nullopt, 2.0, false},
            R"([{"variationId":5,"price":7.5,"quantity":1.0},{"variationId":6,"price":2.0,"quantity":1.0}])"},
        MergeCase{"WeighedQuantitiesAddUp", R"([{"variationId":5,"price":4.0,"quantity":1.5}])", "incQty",
                  ProductAdd{5, 0.75, 4.0, false}, R"([{"variationId":5,"price":4.0,"quantity":2.25}])"},
        // Each weighed price is billed on a line of its own.
        MergeCase{
            "WeighedPriceGetsItsOwnLine", R"([{"variationId":5,"price":1.5,"quantity":1.0}])", "incQty",
            ProductAdd{5, std::nullopt, 2.25, true},
            R"([{"variationId":5,"price":1.5,"quantity":1.0},{"variationId":5,"price":2.25,"quantity":1.0}])"},
        // Reopened lines: the id as text, a missing quantity counting 1, the
        // first of two lines of the same variation.
        MergeCase{"ReopenedIdAsText", R"([{"variationId":"5","price":2.0,"quantity":1}])", "incQty",
                  ProductAdd{5, 1.0, std::nullopt, false},
                  R"([{"variationId":"5","price":2.0,"quantity":2.0}])"},
        MergeCase{"MissingQuantityCountsOne", R"([{"variationId":5,"price":2.0}])", "incQty",
                  ProductAdd{5, std::nullopt, std::nullopt, false},
                  R"([{"variationId":5,"price":2.0,"quantity":2.0}])"},
        MergeCase{
            "FirstOfTwoLines",
            R"([{"variationId":5,"price":1.0,"quantity":1.0},{"variationId":5,"price":2.0,"quantity":1.0}])",
            "incQty", ProductAdd{5, std::nullopt, std::nullopt, false},
            R"([{"variationId":5,"price":1.0,"quantity":2.0},{"variationId":5,"price":2.0,"quantity":1.0}])"}),
    [](const auto& info) { return std::string(info.param.name); });

using SaleSessionTest = PosTest;

UnitModel dozenUnit() {
    UnitModel unit;
    unit.id = 3;
    unit.shortName = "dz";
    unit.baseUnitMultiplier = 12;
    return unit;
}

// Sets the description and the fixed discount text and leaves the other dialog values at their
// defaults. An empty text stands for a field left blank.
LineDialog dialogValues(const char* description, const char* fixed) {
    LineDialog values;
    values.description = description;
    values.fixedText = fixed;
    return values;
}

// Each edit runs on a fresh two-line sale, and the text lists all that the session sent for it.
TEST_F(SaleSessionTest, EachEditSendsItsSignalsOnce) {
    struct Case {
        const char* name;
        std::function<void(SaleSession&)> edit;
        const char* sent;
    };
    // The line signal goes out even when the value stays the same, but totals follow only when the
    // sub total moves: setting quantity 1 again sends just "changed 1". A minus at one leaves the
    // total alone, so the quantity does not fall below 1 there. Choosing the dozen at 0.5 gives 6
    // + 20 = 26, and a discount of 1.5 gives 4 + 20 = 24. Filling in a default unit is silent.
    // Index 2 is just past the two lines, and edits there are ignored.
    const std::vector<Case> cases{
        {"quantity", [](SaleSession& s) { s.setQuantity(1, 2.0); }, "changed 1, totals 45.5"},
        {"same quantity", [](SaleSession& s) { s.setQuantity(1, 1.0); }, "changed 1"},
        {"plus", [](SaleSession& s) { s.increment(0); }, "changed 0, totals 31"},
        {"minus at one", [](SaleSession& s) { s.decrement(0); }, "changed 0"},
        {"minus", [](SaleSession& s) { s.setQuantity(0, 3.0), s.decrement(0); },
         "changed 0, changed 0, totals 36.5, totals 31"},
        {"price", [](SaleSession& s) { s.setPrice(0, 7.5); }, "changed 0, totals 27.5"},
        {"unit chosen", [](SaleSession& s) { s.chooseUnit(0, dozenUnit(), 0.5); }, "changed 0, totals 26"},
        {"description only", [](SaleSession& s) { s.applyLineDialog(0, dialogValues("hot", "")); },
         "changed 0"},
        {"discount", [](SaleSession& s) { s.applyLineDialog(0, dialogValues("", "1.5")); },
         "changed 0, totals 24"},
        {"default unit filled in", [](SaleSession& s) { s.fillDefaultUnit(0, dozenUnit()); }, ""},
        {"edit past the end", [](SaleSession& s) { s.setQuantity(2, 9.0), s.increment(2), s.setPrice(2, 1); },
         ""},
        {"remove", [](SaleSession& s) { s.removeLine(0); }, "removed 0, totals 20"},
        {"remove past the end", [](SaleSession& s) { s.removeLine(2); }, ""},
        {"customer", [](SaleSession& s) { s.setContact(2); }, "contact 2"},
        {"same customer", [](SaleSession& s) { s.setContact(1); }, ""},
        {"type of service", [](SaleSession& s) { s.setService("2"); }, "service"},
        {"checkout", [](SaleSession& s) { s.setCheckoutRunning(true); }, "running true"},
        {"checkout not running", [](SaleSession& s) { s.setCheckoutRunning(false); }, ""},
    };
    for (const Case& c : cases) {
        // A new session per case keeps one edit's quantities and prices out of the next one's
        // totals.
        SaleSession session(twoLines());
        Spies spies(session);
        c.edit(session);
        EXPECT_EQ(spies.sent(), c.sent) << c.name;
    }
}

// The cart array the console line, the checkout map and the payment dialog
// carry, byte for byte: key order, 2.0 against 2, and the keys and text ids
// of a reopened stored line kept where they stood.
TEST_F(SaleSessionTest, ProducedCartKeepsEveryLineMapAsWritten) {
    // Spliced into the expected cart below, so that the test pins where the unit stands in the
    // line and not how a unit itself is written.
    const std::string unit = dozenUnit().toJson().dump();
    struct Case {
        const char* name;
        const char* stored; // the reopened sale's lines
        std::function<void(SaleSession&)> edits;
        ProductAdd add; // the last step, so the console line shows the edits
        std::string cart;
    };
    // The id 5 finds the stored "5", whose price stays the integer 2 while 1 + 0.5 is written as
    // 1.5. In the last case the quantity goes from 2 to 3.0 and then 4.0, and the line's own keys,
    // a null among them, stay in their places.
    const std::vector<Case> cases{
        {"new line", "[]", [](SaleSession&) {}, ProductAdd{5, std::nullopt, 2.5, false},
         R"([{"variationId":5,"price":2.5,"quantity":1.0}])"},
        {"merged into a stored line", R"([{"variationId":"5","price":2,"quantity":1}])", [](SaleSession&) {},
         ProductAdd{5, 0.5, 9.0, false}, R"([{"variationId":"5","price":2,"quantity":1.5}])"},
        {"priced, unit chosen and discounted", R"([{"variationId":5,"price":1.25,"quantity":1.0}])",
         [](SaleSession& s) {
             // A unit with another id and no multiplier, filled in first so that the later choice
             // has something to replace. The expected line holds one unit key, before the
             // description, with the dozen in it.
             UnitModel each = dozenUnit();
             each.id = 1;
             each.baseUnitMultiplier.reset();
             s.fillDefaultUnit(0, each);
             s.chooseUnit(0, dozenUnit(), 1.25);
             s.applyLineDialog(0, dialogValues("hot", "1"));
             // Comes after the unit choice, which had made the price 12 x 1.25 = 15. The add that
             // follows carries 1.25 and still leaves 14.5.
             s.setPrice(0, 14.5);
         },
         ProductAdd{5, std::nullopt, 1.25, false},
         R"([{"variationId":5,"price":14.5,"quantity":2.0,"unit":)" + unit +
             R"(,"description":"hot","discount":"1","discount_type":"fixed"}])"},
        {"stored line with keys of its own",
         R"([{"id":77,"variationId":"31","price":10,"quantity":2,"discount":1.5,"modifiers":[{"id":1}],"x":null}])",
         [](SaleSession& s) { s.setQuantity(0, 3.0), s.increment(0); },
         ProductAdd{41, std::nullopt, 4.0, false},
         R"([{"id":77,"variationId":"31","price":10,"quantity":4.0,"discount":1.5,"modifiers":[{"id":1}],"x":null},)"
         R"({"variationId":41,"price":4.0,"quantity":1.0}])"},
    };
    Settings::instance().setString(SettingsKeys::productAdditionMethod, "incQty");
    for (const Case& c : cases) {
        OrderEdit sale;
        sale.cart = Json::parse(c.stored);
        SaleSession session(sale);
        c.edits(session);
        // Opened after the edits, since the expected log is the single line of the add.
        LogCapture log;
        session.add(c.add);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Updated selected variations: " + c.cart}) << c.name;
        EXPECT_EQ(session.cart().dump(), c.cart) << c.name;
        EXPECT_EQ(session.checkoutValues().cart.dump(), c.cart) << c.name;
    }
}

// The type stored with the sale is the one compared against, so setting "3" again is silent.
// Clearing it sends one signal, and clearing it a second time sends none.
TEST_F(SaleSessionTest, SameTypeOfServiceIsNoChangeAndTheStoredOneCounts) {
    OrderEdit sale = twoLines();
    sale.typeOfServiceId = "3";
    SaleSession session(sale);
    Spies spies(session);
    session.setService("3");
    EXPECT_EQ(spies.sent(), "");
    session.setService(std::nullopt);
    session.setService(std::nullopt);
    EXPECT_EQ(spies.sent(), "service");
}

// The lines reach the checkout values exactly as they stand, edits included.
TEST_F(SaleSessionTest, CheckoutValuesCarryTheLinesAsEdited) {
    SaleSession session(twoLines());
    session.applyLineDialog(0, dialogValues("", "1.5"));
    const CheckoutMap::PanelValues values = session.checkoutValues();
    EXPECT_EQ(values.cart.dump(), session.cart().dump());
    // The discount is held as the text typed in the dialog and not as a number.
    EXPECT_EQ(values.cart[0]["discount"], "1.5");
    EXPECT_DOUBLE_EQ(session.subTotal(), 24.0);
    // Counts pieces, one coffee and one shirt; a discount does not alter it.
    EXPECT_DOUBLE_EQ(session.quantity(), 2.0);
}

// The totals panel's values start from the stored sale's, every amount edit
// announces the totals once (the panel shows each keystroke's total), and a
// change of the type of service starts them again as a fresh panel would.
TEST_F(SaleSessionTest, PanelValuesFollowEditsAndStartAgainPerTypeOfService) {
    // Each amount, the waiter and the table get a value of their own, so that the starting state
    // can be told from a default and recognised again after the type of service changes.
    OrderEdit sale = twoLines();
    sale.saleId = "42";
    sale.typeOfServiceId = "3";
    sale.discountAmount = 2.5;
    sale.discountType = "percentage";
    sale.charge = 1.0;
    sale.waiterId = 6;
    sale.tableId = 4;
    SaleSession session(sale);
    QSignalSpy totals(&session, &SaleSession::totalsChanged);
    QSignalSpy panel(&session, &SaleSession::panelChanged);
    QSignalSpy service(&session, &SaleSession::serviceChanged);
    // Puts the panel's state into one text. A missing waiter or table reads as 0, the same as a
    // chosen 0, so the table's 0 is checked once more on the checkout values below.
    const auto shown = [&session] {
        const SaleSession::Panel& p = session.panel();
        return p.serviceId.value_or("none") + " " + p.discountText + " " + p.discountType + " " + p.chargeText +
               " w" + std::to_string(p.waiterId.value_or(0)) + " t" + std::to_string(p.tableId.value_or(0)) +
               " #" + p.transactionNo + (p.address.zone ? " zone" : "");
    };
    EXPECT_EQ(shown(), "3 2.5 percentage 1.0 w6 t4 #0");
    // The discount is 25.5 x 0.025 = 0.6375, which leaves 25.8625 with the charge, and that rounds
    // to 26.
    EXPECT_DOUBLE_EQ(session.finalTotal().finalTotal, 26.0); // 25.5 - 2.5 % + 1, rounded off

    session.editDiscount("2.5"); // the same text: still announced
    session.chooseDiscountType("fixed");
    session.editCharge("0");
    EXPECT_EQ(totals.size(), 3);
    // The same 2.5 is now an amount: 25.5 - 2.5 + 0 = 23.
    EXPECT_DOUBLE_EQ(session.finalTotal().finalTotal, 23.0);
    session.chooseWaiter(7);
    session.chooseTable(0);
    session.editTransactionNo("TX-1");
    // The six edits so far send panelChanged twice in all, and the totals count above was taken
    // before the last three.
    EXPECT_EQ(panel.size(), 2);
    Zone zone;
    zone.zoneNumber = 55;
    session.address().chooseZone(zone);
    // The amounts show as typed, so the charge is "0" here where the stored one read "1.0".
    EXPECT_EQ(shown(), "3 2.5 fixed 0 w7 t0 #TX-1 zone");

    // The panel's edits must reach the checkout without being saved first: the final total, the
    // fixed discount, the cleared charge, the new waiter and the table.
    const CheckoutMap::PanelValues values = session.checkoutValues();
    EXPECT_EQ(values.saleId, "42");
    EXPECT_EQ(values.typeOfServiceId, "3");
    EXPECT_DOUBLE_EQ(values.finalTotal, 23.0);
    EXPECT_DOUBLE_EQ(values.appliedDiscount, 2.5);
    EXPECT_EQ(values.discountType, "fixed");
    EXPECT_DOUBLE_EQ(values.serviceCharge, 0.0);
    EXPECT_EQ(values.waiterId, 7);
    EXPECT_EQ(values.tableId, 0);

    // The setting's type for a panel with none is no change of type.
    session.settleService("2");
    EXPECT_TRUE(service.isEmpty());
    EXPECT_EQ(session.checkoutValues().typeOfServiceId, "2");
    // The settled type goes to the checkout values alone. The session still answers "3", and no
    // serviceChanged is sent, so the panel's edits are not started again.
    EXPECT_EQ(session.serviceId(), "3");

    session.setService("1");
    EXPECT_EQ(service.size(), 1);
    // Everything but the type is back to the stored sale's values, and the zone and the
    // transaction number typed above are gone. The total is therefore 26 again.
    EXPECT_EQ(shown(), "1 2.5 percentage 1.0 w6 t4 #0");
    EXPECT_DOUBLE_EQ(session.finalTotal().finalTotal, 26.0);
}

// The sub total and the item count read every line as the cart panel shows
// it: a discount taken off, a line without a quantity counting 1.
TEST_F(SaleSessionTest, SubTotalAndQuantityOverEveryLine) {
    OrderEdit sale;
    // The discount applies to each piece: 3 x (10 - 2.5) = 22.5, where taking it once off the line
    // would give 27.5. The other two lines have no quantity and count 1 each, so the item count is
    // 3 + 1 + 1 = 5.
    sale.cart = Json::parse(R"([{"variationId":1,"price":10.0,"quantity":3.0,"discount":"2.5"},
        {"variationId":2,"price":0.1},{"variationId":3,"price":0.2}])");
    const SaleSession stored(sale);
    EXPECT_DOUBLE_EQ(stored.subTotal(), 22.5 + 0.1 + 0.2);
    EXPECT_DOUBLE_EQ(stored.quantity(), 5.0);

    // A session built without a sale has no lines, and both sums must be plain zeros.
    const SaleSession empty;
    EXPECT_EQ(empty.subTotal(), 0.0);
    EXPECT_EQ(empty.quantity(), 0.0);
}

// A scale's codes as the product pane adds them, in each weighing mode.
TEST_F(SaleSessionTest, WeighedItemsInEachMode) {
    Settings::instance().setString(SettingsKeys::productAdditionMethod, "incQty");
    // Follows one scanned code from its text to the cart. The assertions inside return from this
    // function only, so after a failed one the test goes on to its next scan.
    const auto scan = [](SaleSession& session, const char* text,
                         const std::optional<std::string>& weightScale) {
        const auto code = WeightCode::parse(text);
        ASSERT_TRUE(code);
        ProductAdd add = ProductAdd::fromWeightCode(31, *code, weightScale);
        // The variation's "4.0" is used when the code gave no price, as in the quantity mode; a
        // price from the code itself stays, as with 1.5 below.
        add.price = ProductAdd::linePrice(add.price, "4.0");
        ASSERT_TRUE(add.price);
        session.add(add);
    };
    // With no mode set the code is read as a quantity, the same as with "Qty". The two scans add
    // up on one line, 1.5 + 0.25 = 1.75, and 1.75 x 4 = 7.
    SaleSession byQuantity;
    scan(byQuantity, "9900123001500", std::nullopt);
    scan(byQuantity, "9900123000250", std::string("Qty"));
    EXPECT_EQ(byQuantity.cart().dump(), R"([{"variationId":31,"price":4.0,"quantity":1.75}])");
    EXPECT_DOUBLE_EQ(byQuantity.subTotal(), 7.0);

    // Weighed prices are not merged: the second item is not billed at the first one's price.
    SaleSession byPrice;
    scan(byPrice, "9900123001500", std::string("Price"));
    scan(byPrice, "9900123002250", std::string("Price"));
    EXPECT_EQ(
        byPrice.cart().dump(),
        R"([{"variationId":31,"price":1.5,"quantity":1.0},{"variationId":31,"price":2.25,"quantity":1.0}])");
    // 1.5 + 2.25; merged on the first line it would have been 2 x 1.5 = 3.
    EXPECT_DOUBLE_EQ(byPrice.subTotal(), 3.75);
}

// Whichever panel ends the sale, the session's routine takes the map and the
// checkout runs until the routine's task ends; a panel's own routine
// replaces the session's, an empty one does not.
TEST_F(SaleSessionTest, CheckoutRunsTheRoutineUntilItEnds) {
    // Declared before the session, so they are destroyed after it and the routines it holds do not
    // outlive their recorders.
    RecordingCheckout made, given;
    SaleSession session(twoLines(), nullptr, made.routine());
    QSignalSpy running(&session, &SaleSession::checkoutRunningChanged);

    session.checkout(Json{{"isFrom", "paid"}});
    ASSERT_EQ(made.maps().size(), 1u);
    EXPECT_EQ(made.maps()[0], R"({"isFrom":"paid"})");
    EXPECT_TRUE(session.checkoutRunning());
    EXPECT_TRUE(session.finishing());
    // The number picks the recorded call whose task is to end, counted from 0. The session must
    // clear both flags as soon as that happens.
    made.finish(0);
    EXPECT_FALSE(session.checkoutRunning());
    EXPECT_FALSE(session.finishing());
    // One change to running and one back. The checkout sends no more than that.
    EXPECT_EQ(running.count(), 2);

    // An empty routine must leave the first one in place, which the second map arriving at the
    // same recorder shows.
    session.setCheckoutRoutine({});
    session.checkout(Json{{"isFrom", "place orders"}});
    ASSERT_EQ(made.maps().size(), 2u);
    made.finish(1);

    session.setCheckoutRoutine(given.routine());
    session.checkout(Json{{"isFrom", "place orders"}});
    // The first recorder stays at two maps, so the replaced routine is not called along with the
    // new one.
    EXPECT_EQ(made.maps().size(), 2u);
    ASSERT_EQ(given.maps().size(), 1u);
    EXPECT_TRUE(session.checkoutRunning());
    given.finish(0);
    EXPECT_FALSE(session.checkoutRunning());
}

// While a checkout runs (a press that opened the payment dialog, or a sale
// handed to the routine and being finished) an add is refused with the
// message to wait: the cart the routine took stays as it is, nothing is
// announced, and the add is not kept for later. Only the hand-off makes the
// sale "finishing"; its end lets adds in again.
TEST_F(SaleSessionTest, AddsAreRefusedWhileACheckoutRuns) {
    RecordingCheckout made;
    RecordingShellEvents shell;
    SaleSession session(twoLines(), nullptr, made.routine(), &shell);
    QSignalSpy finishing(&session, &SaleSession::finishingChanged);
    // Tries two adds, one of a variation already in the cart and one of a new one, so that both
    // the merging and the appending path are shown to be closed.
    const auto refusedAdd = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::string before = session.cart().dump();
        // Counted afresh on each call, as the messages of the earlier refusals are still in the
        // recorder.
        const size_t messages = shell.messages().size();
        // Attached after the checkout was set running, so that the running signal does not appear
        // in the text expected to be empty.
        Spies spies(session);
        session.add(ProductAdd{11, 2.0, 5.5});
        session.add(ProductAdd{31, std::nullopt, 1.0});
        EXPECT_EQ(session.cart().dump(), before);
        EXPECT_EQ(spies.sent(), "");
        // One message for each refused add. This has to stop the check on failure, since the next
        // step reads the last message.
        ASSERT_EQ(shell.messages().size(), messages + 2);
        EXPECT_EQ(
            shell.messages().back(),
            (RecordingShellEvents::Message{"Wait until the last sale is finished.", MessageKind::warning}));
        EXPECT_TRUE(session.refusedWhileCheckingOut());
    };

    // Running without a hand-off, as when the payment dialog is open: adds are refused, yet the
    // sale is not finishing.
    session.setCheckoutRunning(true);
    EXPECT_FALSE(session.finishing());
    refusedAdd("payment dialog open");
    session.setCheckoutRunning(false);
    EXPECT_FALSE(session.refusedWhileCheckingOut());
    session.add(ProductAdd{31, std::nullopt, 1.0});
    // The shirt, the coffee and one new line for 31. Had the refused add of 31 been kept, its
    // quantity would show in the count of 2.0 checked at the end.
    EXPECT_EQ(session.lineCount(), 3u);

    session.setCheckoutRunning(true);
    // The hand-off is made while the checkout is already marked as running, and the routine must
    // still receive the map.
    session.checkout(Json{{"selectedVariations", session.cart()}});
    EXPECT_TRUE(session.finishing());
    refusedAdd("sale being finished");
    // Compared after the refused adds, so neither the routine's map nor the cart may have moved.
    EXPECT_EQ(made.map(0)["selectedVariations"], session.cart());
    made.finish(0);
    EXPECT_FALSE(session.finishing());
    // Just the hand-off and its end are announced, true and then false; setting the checkout
    // running and back earlier sent nothing here.
    ASSERT_EQ(finishing.size(), 2);
    EXPECT_TRUE(finishing[0].at(0).toBool());
    EXPECT_FALSE(finishing[1].at(0).toBool());
    const size_t messages = shell.messages().size();
    session.add(ProductAdd{31, std::nullopt, 1.0});
    EXPECT_EQ(session.lineCount(), 3u);
    // One from the add between the two checkouts and one from this add. The refused adds of 31
    // count for nothing, and this one merges without a message.
    EXPECT_DOUBLE_EQ(session.lines()[2].quantity(), 2.0);
    EXPECT_EQ(shell.messages().size(), messages);
}

} // namespace
