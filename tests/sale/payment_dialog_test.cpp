/*
 * Drives the payment dialog the way a cashier does and checks the fields, the change and the
 * confirmed map. Many table rows are lists of steps that apply turns into calls on one
 * PaymentDialog, whose method, amount text, card text and sale carry over from step to step, so
 * their order matters. The two amounts are kept as text and read as numbers for sums. Further
 * tests cover opening on stored payments, the rule for walk-in customers and the map built at
 * checkout.
 */
#include "sale/payment_calculations.h"
#include "sale/payment_dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The default contact 4 is an ordinary customer. The walk-in rule below applies to contact 1,
// which has to be passed explicitly.
PaymentDialog::Sale saleOf(double total, long long contactId = 4) {
    PaymentDialog::Sale sale;
    sale.finalTotal = total;
    sale.contactId = contactId;
    sale.typeOfServiceId = "2";
    return sale;
}

// One cashier action: a keypad key, typing in a field, or a button.
struct Step {
    enum Kind { Key, TypeAmount, TypeCard, Method, Reward, Full, Due } kind;
    // Stays empty for Reward, Full and Due, whose calls take no argument.
    const char* text = "";
};

// Goes through the dialog's public calls alone, so a filled-in complement or a cleared field in a
// result comes from the dialog and not from the test.
void apply(PaymentDialog& dialog, const Step& step) {
    switch (step.kind) {
    case Step::Key:
        dialog.pressKey(step.text);
        break;
    case Step::TypeAmount:
        dialog.typeAmount(step.text);
        break;
    case Step::TypeCard:
        dialog.typeCard(step.text);
        break;
    case Step::Method:
        dialog.chooseMethod(step.text);
        break;
    case Step::Reward:
        dialog.chooseReward();
        break;
    case Step::Full:
        dialog.fullPayment();
        break;
    case Step::Due:
        dialog.fullDue();
        break;
    }
}

struct FieldsCase {
    const char* name;
    double total;
    std::vector<Step> steps;
    const char* method;
    const char* amount;
    const char* card;
    double change;
    // GoogleTest finds this friend by argument type and prints the row's name instead of its raw
    // bytes when a case fails.
    friend void PrintTo(const FieldsCase& c, std::ostream* os) { *os << c.name; }
};

class PaymentFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

// The dialog opens with the amount set to the total and the card at "0.0", so a row that neither
// clears nor types an amount works on that text.
TEST_P(PaymentFieldsTest, KeypadFieldsAndChange) {
    const FieldsCase& c = GetParam();
    PaymentDialog dialog(saleOf(c.total));
    for (const Step& step : c.steps)
        apply(dialog, step);
    EXPECT_EQ(dialog.method(), c.method);
    EXPECT_EQ(dialog.amountText(), c.amount);
    EXPECT_EQ(dialog.cardText(), c.card);
    // Compared with a small tolerance, since sums such as 2.125 + 7.88 - 10 are not exact in
    // binary.
    EXPECT_DOUBLE_EQ(dialog.change(), c.change);
}

// This key empties both fields, the card included. Afterwards digits append as text, "5" then "0"
// making "50", whereas the bank notes 10, 50, 100 and 500 add as numbers: 100 then 50 makes
// "150.0". Without clearing, "0" and "." turn "45.5" into "45.50.", which is no number and gives
// no change.
const char* const kClear = PaymentDialog::clearKey;
// With this method, typing in one field sets the other to the rest of the total with two decimals:
// of 100, an amount of "30" gives a card of "70.00", and "80" on the card then gives an amount of
// "20.00". Text that is no number counts as 0. Keypad keys do not touch the card, so a note of 10
// on top of 30 leaves 40 plus 70 and a change of 10.
const char* const kMixed = PaymentDialog::cashAndCard;

// Change under one method stops at 0 and ignores the card, but the mixed sum may go negative: 50
// plus 40 against 100 gives -10. The tie row keeps 2.125 and rounds the remaining 7.875 up to
// "7.88", leaving half a hundredth as change. After the reward the total is 0 and stays 0 when
// another method is picked, so a note of 10 is all change. The names returned by the lambda become
// part of the test names, so they have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialog, PaymentFieldsTest,
    ::testing::Values(
        FieldsCase{"OpensWithTheTotal", 45.5, {}, "CASH", "45.5", "0.0", 0},
        FieldsCase{"WholeTotalAsDecimalText", 100, {}, "CASH", "100.0", "0.0", 0},
        FieldsCase{"ClearThenDigits",
                   45.5,
                   {{Step::Key, kClear}, {Step::Key, "5"}, {Step::Key, "0"}},
                   "CASH",
                   "50",
                   "",
                   4.5},
        FieldsCase{"DigitsAppendToTheTextAsItStands",
                   45.5,
                   {{Step::Key, "0"}, {Step::Key, "."}},
                   "CASH",
                   "45.50.",
                   "0.0",
                   0},
        FieldsCase{"BankNotesAddUp",
                   45.5,
                   {{Step::Key, kClear}, {Step::Key, "100"}, {Step::Key, "50"}},
                   "CASH",
                   "150.0",
                   "",
                   104.5},
        FieldsCase{"BankNoteOnNoNumberStartsAtZero",
                   45.5,
                   {{Step::TypeAmount, "abc"}, {Step::Key, "10"}},
                   "CASH",
                   "10.0",
                   "0.0",
                   0},
        FieldsCase{"BankNoteOnDecimalText", 45.5, {{Step::Key, "500"}}, "CASH", "545.5", "0.0", 500},
        FieldsCase{"UnderpaymentShowsNoChange", 100, {{Step::TypeAmount, "40"}}, "CASH", "40", "0.0", 0},
        FieldsCase{"TheLabelIsNoKey", 45.5, {{Step::Key, "Clear"}}, "CASH", "45.5Clear", "0.0", 0},
        FieldsCase{"MixedComplementsEachEdit",
                   100,
                   {{Step::Method, kMixed}, {Step::TypeAmount, "30"}, {Step::TypeCard, "80"}},
                   kMixed,
                   "20.00",
                   "80",
                   0},
        FieldsCase{"MixedComplementOfAnAmountThatIsNoNumber",
                   100,
                   {{Step::Method, kMixed}, {Step::TypeAmount, "x"}},
                   kMixed,
                   "x",
                   "100.00",
                   0},
        FieldsCase{"MixedComplementTieAwayFromZero",
                   10,
                   {{Step::Method, kMixed}, {Step::TypeAmount, "2.125"}},
                   kMixed,
                   "2.125",
                   "7.88",
                   2.125 + 7.88 - 10},
        FieldsCase{"MixedKeypadLeavesTheCard",
                   100,
                   {{Step::Method, kMixed}, {Step::TypeAmount, "30"}, {Step::Key, "10"}},
                   kMixed,
                   "40.0",
                   "70.00",
                   10},
        FieldsCase{"MixedChangeMayBeNegative",
                   100,
                   {{Step::Key, kClear}, {Step::Key, "50"}, {Step::TypeCard, "40"}, {Step::Method, kMixed}},
                   kMixed,
                   "50.0",
                   "40",
                   -10},
        FieldsCase{"SingleMethodIgnoresTheCard",
                   100,
                   {{Step::Method, kMixed}, {Step::TypeAmount, "60"}, {Step::Method, "CARD"}},
                   "CARD",
                   "60",
                   "40.00",
                   0},
        FieldsCase{"FullPayment",
                   45.5,
                   {{Step::TypeAmount, "1"}, {Step::TypeCard, "5"}, {Step::Full}},
                   "CASH",
                   "45.5",
                   "0.0",
                   0},
        FieldsCase{"FullDue", 45.5, {{Step::Due}}, "CASH", "0", "0.0", 0},
        // The reward's total is 0, so nothing is owed and no change is left.
        FieldsCase{"RewardAfterAnAmount",
                   90,
                   {{Step::TypeAmount, "100"}, {Step::Reward}},
                   "custom_pay_7",
                   "0.00",
                   "0.0",
                   0},
        FieldsCase{"MethodAfterRewardKeepsTheZeroTotal",
                   90,
                   {{Step::Reward}, {Step::Key, "10"}, {Step::Method, "CASH"}},
                   "CASH",
                   "10.0",
                   "0.0",
                   10}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(PaymentDialogTest, KeypadKeysAndChangeOfOneMethod) {
    const auto& keys = PaymentDialog::keypadKeys();
    // The sequence counts as well as the set: after each three keys comes a note value, 10, 50,
    // 100 and 500.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{"1", "2", "3", "10", "4", "5", "6", "50", "7", "8", "9", "100", ".",
                                        "0", PaymentDialog::clearKey, "500"}));
    // Empty text and "inf" give no change, and neither does a payment below the total. A negative
    // total adds to the change: 5 less -3 is 8.
    EXPECT_EQ(PaymentCalculations::calculateChange("50", 45.5), 4.5);
    EXPECT_EQ(PaymentCalculations::calculateChange("40", 100), 0.0);
    EXPECT_EQ(PaymentCalculations::calculateChange("", 10), 0.0);
    EXPECT_EQ(PaymentCalculations::calculateChange("inf", 10), 0.0);
    EXPECT_EQ(PaymentCalculations::calculateChange("5", -3), 8.0);
}

TEST(PaymentDialogTest, StoredPaymentsAreTakenOver) {
    struct Case {
        const char* payments;
        const char* method;
        const char* amount;
        const char* card;
    };
    // A cash and a card entry together select the mixed method, one amount per field. With two
    // cash entries the later amount wins, "12.5" here, and cash listed after custom_pay_2 replaces
    // it. Entries without a method are passed over, and a missing or unreadable amount becomes
    // "0.0". An unknown method such as "cheque" is ignored, so the dialog opens as if nothing were
    // stored, with the total of 50.
    const Case cases[] = {
        {R"([{"method":"cash","amount":30.0},{"method":"card","amount":20.0}])", "CASH + CARD", "30.0",
         "20.0"},
        {R"([{"method":"cash","amount":30.0}])", "CASH", "30.0", "0.0"},
        {R"([{"method":"card","amount":20}])", "CARD", "20.0", "0.0"},
        {R"([{"method":"custom_pay_2","amount":50.0}])", "custom_pay_2", "50.0", "0.0"},
        {R"([{"method":"cash","amount":10.0},{"method":"cash","amount":"12.5"}])", "CASH", "12.5", "0.0"},
        {R"([{"amount":5.0},{"method":null},{"method":"card","amount":"abc"}])", "CARD", "0.0", "0.0"},
        {R"([{"method":"custom_pay_2"},{"method":"cash","amount":8.0}])", "CASH", "8.0", "0.0"},
        {R"([{"method":"cheque","amount":8.0}])", "CASH", "50.0", "0.0"},
        {R"([])", "CASH", "50.0", "0.0"},
    };
    for (const Case& c : cases) {
        PaymentDialog::Sale sale = saleOf(50);
        // Has to be set before the dialog is built, because the constructor is what takes the
        // payments over.
        sale.payments = Json::parse(c.payments);
        const PaymentDialog dialog(sale);
        EXPECT_EQ(dialog.method(), c.method) << c.payments;
        EXPECT_EQ(dialog.amountText(), c.amount) << c.payments;
        EXPECT_EQ(dialog.cardText(), c.card) << c.payments;
    }
}

TEST(PaymentDialogTest, WalkInMayNotPayLess) {
    struct Case {
        const char* name;
        long long contactId;
        std::vector<Step> steps;
        bool refused;
    };
    // The rows MixedCoversIt and MixedShort type both fields before choosing the mixed method,
    // because typing under that method would fill the other field up to 20 and the sum could not
    // fall short. In CardLeftFromMixed the card does get its "5.00" that way, yet under CASH only
    // the 15 counts. The reward row passes because its total is 0.
    const Case cases[] = {
        {"Short", 1, {{Step::TypeAmount, "15"}}, true},
        {"Exact", 1, {{Step::TypeAmount, "20"}}, false},
        {"More", 1, {{Step::TypeAmount, "25"}}, false},
        {"NoNumber", 1, {{Step::TypeAmount, "abc"}}, true},
        {"OtherCustomerShort", 4, {{Step::TypeAmount, "15"}}, false},
        {"MixedCoversIt",
         1,
         {{Step::TypeAmount, "15"}, {Step::TypeCard, "5"}, {Step::Method, kMixed}},
         false},
        {"MixedShort", 1, {{Step::TypeAmount, "10"}, {Step::TypeCard, "5"}, {Step::Method, kMixed}}, true},
        // A card amount left from Cash + Card is no part of a cash payment.
        {"CardLeftFromMixed",
         1,
         {{Step::Method, kMixed}, {Step::TypeAmount, "15"}, {Step::Method, "CASH"}},
         true},
        {"RewardIsNeverShort", 1, {{Step::TypeAmount, "0"}, {Step::Reward}}, false},
    };
    for (const Case& c : cases) {
        PaymentDialog dialog(saleOf(20, c.contactId));
        for (const Step& step : c.steps)
            apply(dialog, step);
        EXPECT_EQ(dialog.walkInUnderpays(), c.refused) << c.name;
    }
}

TEST(PaymentDialogTest, RewardConfirmMap) {
    PaymentDialog::Sale sale = saleOf(90);
    sale.discount = 10;
    sale.discountType = "percentage";
    sale.serviceCharge = 2.5;
    sale.charge = 2.5;
    sale.cart = Json::parse(R"([{"variationId":5,"price":45.0,"quantity":2.0}])");
    sale.waiterId = 8;
    PaymentDialog dialog(sale);
    EXPECT_DOUBLE_EQ(dialog.amountReceivable(), 97.5);

    // The old total of 90 turns into a fixed discount, leaving 0 to pay. Applying that twice would
    // make the new total of 0 the discount, so the second call must do nothing.
    dialog.chooseReward();
    dialog.chooseReward(); // already the method: nothing changes
    EXPECT_EQ(dialog.sale().finalTotal, 0.0);
    EXPECT_EQ(dialog.sale().discount, 90.0);

    // A sale without an id has an empty sellId here, not null. The received amounts are the field
    // texts, while change and finalTotal are numbers, and the service charge stays 2.5 although
    // nothing is due.
    EXPECT_EQ(
        dialog.checkoutMap(1, false).dump(),
        R"({"sellId":"","finalTotal":0.0,"discount":90.0,"discountType":"fixed","serviceCharge":2.5,)"
        R"("selectedVariations":[{"variationId":5,"price":45.0,"quantity":2.0}],"selectedServiceId":"2",)"
        R"("amountReceived":"0.00","cardAmountReceived":"0.0","change":0.0,"paymentMethod":"custom_pay_7",)"
        R"("locationId":1,"isFrom":"paid","status":"final","contact_id":4,"charge":2.5,"waiter_id":8,)"
        R"("table_id":null,"descriptions":{},"print_invoice":false})");
}

TEST(PaymentDialogTest, ConfirmMapCarriesTheFieldsAsTyped) {
    PaymentDialog::Sale sale = saleOf(100);
    sale.saleId = "17";
    PaymentDialog dialog(sale);
    // 40 of 100 is short, but the map is built all the same, with the text as typed and a change
    // of 0.0.
    dialog.typeAmount("40");
    // No location is passed, which the map has to show as null.
    const Json map = dialog.checkoutMap(std::nullopt, true);
    EXPECT_EQ(map["sellId"], "17");
    EXPECT_EQ(map["amountReceived"].dump(), R"("40")");
    EXPECT_EQ(map["cardAmountReceived"].dump(), R"("0.0")");
    EXPECT_EQ(map["change"].dump(), "0.0");
    EXPECT_EQ(map["paymentMethod"], "CASH");
    EXPECT_TRUE(map["locationId"].is_null());
    EXPECT_EQ(map["print_invoice"], true);

    dialog.chooseMethod(kMixed);
    dialog.typeCard("80");
    // The last edit decides: a card of 80 sets the amount to "20.00", then an amount of 30 sets
    // the card to "70.00", so the sum is 100 and the change 0.0.
    dialog.typeAmount("30");
    EXPECT_EQ(dialog.checkoutMap(1, true)["change"].dump(), "0.0");
    // The note is added to the amount alone, so 40 plus 70 exceeds the total by 10. The map is
    // built again afterwards to pick up the new state.
    dialog.pressKey("10");
    const Json over = dialog.checkoutMap(1, true);
    EXPECT_EQ(over["amountReceived"], "40.0");
    EXPECT_EQ(over["cardAmountReceived"], "70.00");
    EXPECT_EQ(over["change"].dump(), "10.0");
}
