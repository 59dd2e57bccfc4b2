/*
 * Checks AddPaymentModalState, which works out what a contact owes, offers the payment methods of
 * the selected location, validates the typed amount and posts the payment. The tests run signed in
 * against a fake server that records requests, with a fixed clock, so whole bodies can be
 * compared. Location and stored methods must be in place before open(), because that is when the
 * methods are loaded. A scripted reply must be set before _submitPayment().
 */
#include "controller/payment_method_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_date_time_picker.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "state/customer_due/add_payment_modal_state.h"

#include <QSignalSpy>

namespace {

const std::string paymentPath = "/public/connector/api/contactapi-payment";

// A contact as the server lists it: name and creator are required.
Contact contactOf(Json fields) {
    Json json = {{"name", "Amal"}, {"created_by", 1}};
    // Fields given by the caller replace the defaults of the same name.
    json.update(fields);
    return Contact::fromJson(json);
}

Contact customer(Json extra = Json::object()) {
    Json json = {{"id", 7}, {"type", "customer"}};
    json.update(extra);
    return contactOf(json);
}

} // namespace

class AddPaymentModalStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        Clock::setInstance(&m_clock);
        signIn();
    }
    void TearDown() override {
        // The clock in use is a member of this fixture, so it is withdrawn before the fixture is
        // destroyed.
        Clock::setInstance(nullptr);
        BackOfficeTest::TearDown();
    }

    void storeMethod(long long id, long long location, std::string name, std::string label,
                     long long account) {
        runTask(m_methods.addPaymentMethod(PaymentMethod::fromJson({{"id", id},
                                                                    {"business_location_id", location},
                                                                    {"name", name},
                                                                    {"label", label},
                                                                    {"account_id", account}})));
    }

    // Runs the load to its end before returning, so a test meets the state with its method list
    // and selection settled.
    std::unique_ptr<AddPaymentModalState> open(Contact contact, bool isCustomer = true) {
        auto state = std::make_unique<AddPaymentModalState>(std::move(contact), isCustomer, m_methods);
        runTask(state->_loadPaymentMethods());
        return state;
    }

    // The bodies the fake received, parsed.
    std::vector<Json> sentBodies() const {
        std::vector<Json> bodies;
        for (const RecordedRequest& request : m_fake.requestsTo(paymentPath))
            bodies.push_back(request.json());
        return bodies;
    }

    // The last value is in microseconds: 123000 becomes the 123 ms offered to the time picker,
    // while paid_on stops at the seconds.
    FakeClock m_clock{DateTime::fromLocal(2026, 3, 5, 14, 7, 9, 123000)};
    PaymentMethodController m_methods;
};

TEST_F(AddPaymentModalStateTest, HeaderAmountsFollowTheCustomerFlag) {
    const Contact c = contactOf({{"id", 1},
                                 {"total_invoice", 500},
                                 {"invoice_received", 379.5},
                                 {"sell_due", 120.5},
                                 {"sell_return_due", 15},
                                 {"total_purchase", 900},
                                 {"purchase_paid", 40},
                                 {"purchase_due", 100},
                                 {"opening_balance", 30},
                                 {"opening_balance_paid", 10}});
    const auto asCustomer = AddPaymentModalState::amountsOf(c, true);
    EXPECT_DOUBLE_EQ(asCustomer.total, 500);
    EXPECT_DOUBLE_EQ(asCustomer.paid, 379.5);
    EXPECT_DOUBLE_EQ(asCustomer.due, 140.5) << "sell due plus the unpaid opening balance, no return due";
    EXPECT_DOUBLE_EQ(asCustomer.returnDue, 15);
    EXPECT_DOUBLE_EQ(asCustomer.openingBalance, 30);
    EXPECT_DOUBLE_EQ(asCustomer.openingBalanceDue, 20);

    const auto asSupplier = AddPaymentModalState::amountsOf(c, false);
    EXPECT_DOUBLE_EQ(asSupplier.total, 900);
    EXPECT_DOUBLE_EQ(asSupplier.paid, 40);
    EXPECT_DOUBLE_EQ(asSupplier.due, 80) << "100 - 40 + 20";
    // The contact does have a sell_return_due of 15, but it is not shown on the supplier side.
    EXPECT_DOUBLE_EQ(asSupplier.returnDue, 0);

    // The amount field starts out filled with the due, written with two decimals: 120.5 + (30 -
    // 10) gives "140.50".
    EXPECT_EQ(open(customer({{"sell_due", 120.5}, {"opening_balance", 30}, {"opening_balance_paid", 10}}))
                  ->amountText(),
              "140.50");
    EXPECT_EQ(open(contactOf({{"id", 2}}))->amountText(), "0.00") << "missing amounts count as 0";
}

// The due is 140.50. An amount of 140.504 is less than half a cent above it and passes, while
// 140.506 is refused. Empty text counts as zero, not as a malformed number. 1e400 does not fit a
// double and is refused as no number, whereas 1e308 is finite and fails only against the due.
TEST_F(AddPaymentModalStateTest, AmountChecks) {
    struct Case {
        std::string text;
        std::string refusal; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"0", "Amount must be greater than 0"},
        {"-5", "Amount must be greater than 0"},
        {"abc", "Please enter a number, such as 12.50"},
        {"12,5", "Please enter a number, such as 12.50"},
        {"nan", "Please enter a number, such as 12.50"},
        {"inf", "Please enter a number, such as 12.50"},
        {"1e400", "Please enter a number, such as 12.50"},
        {"\u0661\u0662", "Please enter a number, such as 12.50"},
        {"1e308", "Amount cannot exceed total due"},
        {"", "Amount must be greater than 0"},
        {"140.50", ""},
        {"140.504", ""},
        {"140.506", "Amount cannot exceed total due"},
        {"0.01", ""},
        {"141", "Amount cannot exceed total due"},
    };
    auto state = open(customer({{"sell_due", 140.5}}));
    for (const Case& c : cases) {
        state->setAmountText(c.text);
        const auto refusal = state->_validateAmount();
        if (c.refusal.empty()) {
            EXPECT_FALSE(refusal.has_value()) << c.text;
        } else {
            // Stops the test here, since the lines below dereference the refusal.
            ASSERT_TRUE(refusal.has_value()) << c.text;
            EXPECT_EQ(refusal->text(), c.refusal) << c.text;
            EXPECT_EQ(refusal->kind(), MessageKind::error);
        }
    }
    state->setAmountText("141");
    EXPECT_EQ(state->_validateAmount()->durationMs(), 4000);

    // A return due is not payable here: with sell_due 0 and 15 to return, even 1 is more than the
    // total due.
    auto returnOnly = open(customer({{"sell_due", 0}, {"sell_return_due", 15}}));
    returnOnly->setAmountText("1");
    EXPECT_EQ(returnOnly->_validateAmount()->text(), "Amount cannot exceed total due");
    // Validation on its own sends nothing.
    EXPECT_TRUE(m_fake.requestsTo(paymentPath).empty());
}

TEST_F(AddPaymentModalStateTest, PostsTheBodyWithTheMatchingMethodOfTheLocation) {
    // Leaves out the method stored for location 1, so "Cash at 1" must not appear among the
    // labels.
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 2);
    storeMethod(1, 1, "cash", "Cash at 1", 11);
    storeMethod(2, 2, "Card", "Card", 21);
    storeMethod(3, 2, "Bank Transfer", "Bank", 22);
    auto state = open(customer({{"sell_due", 140.5}}));
    EXPECT_EQ(state->methodLabels(), (std::vector<std::string>{"Card", "Bank"}));
    // The first method of the location is preselected.
    EXPECT_EQ(state->selectedMethod(), "Card");
    EXPECT_FALSE(state->isLoading());

    m_fake.script("POST", paymentPath, FakeReply::json(201, {{"success", 1}}));
    // The choice is made by label, but the body carries the name in lower case and the account of
    // that method: "Bank" is sent as "bank transfer" with account 22.
    state->setSelectedMethod("Bank");
    // Within the tolerance of the check, and sent as typed: the body holds 140.504, not 140.50.
    state->setAmountText("140.504");
    state->setNote("first part");
    // Attached before the submit, since a spy sees only signals emitted after it is connected.
    QSignalSpy recorded(state.get(), &AddPaymentModalState::recorded);
    const ScreenOutcome outcome = runTask(state->_submitPayment());
    EXPECT_EQ(outcome, ScreenOutcome::message("Payment added successfully", MessageKind::success))
        << outcome.text();
    EXPECT_EQ(recorded.count(), 1);
    const auto requests = m_fake.requestsTo(paymentPath);
    ASSERT_EQ(requests.size(), 1u);
    // Compared as raw text, so the order of the keys and the way the number is written count too.
    EXPECT_EQ(requests[0].body, R"({"contact_id":7,"amount":140.504,"method":"bank transfer",)"
                                R"("paid_on":"2026-03-05 14:07:09","account_id":22,"note":"first part",)"
                                R"("type":"customer"})");
}

// Two different ways to end with cash on account 1. A location without methods leaves the list
// empty, and cash is filled in when the body is built. A failed read puts a single "Cash" entry in
// the list and selects it.
TEST_F(AddPaymentModalStateTest, WithoutAMethodAtTheLocationOrAfterAFailedReadItIsSentAsCash) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 5);
    storeMethod(1, 1, "Card", "Card", 11);
    auto none = open(contactOf({{"id", 9}, {"purchase_due", 100}, {"purchase_paid", 40}}), false);
    EXPECT_TRUE(none->methodLabels().empty());
    EXPECT_EQ(none->amountText(), "60.00");
    none->setAmountText("10");
    // The outcome is dropped on purpose: this test looks only at the bodies that were sent.
    runTask(none->_submitPayment());

    // A store that cannot be read.
    execSql("DROP TABLE PaymentMethods");
    // Opened after the table is gone, so the load inside open() is what fails.
    auto failed = open(customer({{"sell_due", 50}}));
    EXPECT_EQ(failed->methodLabels(), (std::vector<std::string>{"Cash"}));
    EXPECT_EQ(failed->selectedMethod(), "Cash");
    failed->setAmountText("50");
    runTask(failed->_submitPayment());

    const auto bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["method"], "cash");
    // Account 1 is the fallback value; the stored method of location 1 has account 11 and is not
    // used.
    EXPECT_EQ(bodies[0]["account_id"], 1);
    EXPECT_EQ(bodies[0]["type"], "supplier");
    // Both searches meet at the same position only if the amount is written as 10.0. A whole
    // number 10 would make the first search return npos.
    EXPECT_EQ(bodies[0].dump().find("\"amount\":10.0,"), bodies[0].dump().find("\"amount\""))
        << bodies[0].dump();
    EXPECT_EQ(bodies[1]["method"], "cash");
    EXPECT_EQ(bodies[1]["account_id"], 1);
}

TEST_F(AddPaymentModalStateTest, PaidOnTakesTheDateAndTimeOnlyWhenBothAreChosen) {
    FakeDateTimePicker picker;
    auto state = open(customer());
    EXPECT_EQ(state->paidOnText(), "05/03/2026 14:07");

    // Answers are used up in the order of the questions: the date first, then the time.
    picker.answer(QDate(2026, 2, 1));
    picker.answer(FakeDateTimePicker::Cancel{});
    runTask(state->pickPaidOn());
    EXPECT_EQ(state->paidOnText(), "05/03/2026 14:07") << "a cancelled time keeps the old value";
    ASSERT_EQ(picker.dateQuestions().size(), 1u);
    EXPECT_EQ(picker.dateQuestions()[0].initial, QDate(2026, 3, 5));
    EXPECT_EQ(picker.dateQuestions()[0].first, QDate(2020, 1, 1));
    EXPECT_EQ(picker.dateQuestions()[0].last, QDate(2100, 1, 1));
    // The time question starts from the current value down to the milliseconds, not from midnight.
    EXPECT_EQ(picker.timeQuestions(), (std::vector<QTime>{QTime(14, 7, 9, 123)}));

    picker.answer(FakeDateTimePicker::Cancel{});
    runTask(state->pickPaidOn());
    // Still the one question from the first round.
    EXPECT_EQ(picker.timeQuestions().size(), 1u) << "no time is asked after a cancelled date";

    picker.answer(QDate(2026, 2, 1));
    picker.answer(QTime(9, 30));
    runTask(state->pickPaidOn());
    EXPECT_EQ(state->paidOnText(), "01/02/2026 09:30");
    // The same moment in two formats: day first and without seconds on screen, year first and with
    // seconds in the body. QTime(9, 30) sets the seconds to 00, so the 09 of the clock is gone.
    EXPECT_EQ(state->paymentBody()["paid_on"], "2026-02-01 09:30:00");
}

TEST_F(AddPaymentModalStateTest, RefusalsAndFailuresKeepTheDialogOpen) {
    // The amount is prefilled with 50.00, so both submits below pass validation without any
    // typing.
    auto state = open(customer({{"sell_due", 50}}));
    QSignalSpy recorded(state.get(), &AddPaymentModalState::recorded);

    m_fake.script("POST", paymentPath, FakeReply::json(422, {{"message", "Invalid"}}));
    const ScreenOutcome refused = runTask(state->_submitPayment());
    EXPECT_EQ(refused.kind(), MessageKind::error);
    // rfind with position 0 tests for a prefix: 0 means the text starts with it, npos below means
    // it does not.
    EXPECT_EQ(refused.text().rfind("Error: Error processing payment: ", 0), 0u) << refused.text();
    EXPECT_NE(refused.text().find("422"), std::string::npos) << refused.text();
    EXPECT_EQ(refused.text().rfind("Error: Exception: ", 0), std::string::npos)
        << "the message, not its exception text";

    // Without a token the submit ends in an error of its own, again returned as an outcome and not
    // thrown.
    Settings::instance().remove(SettingsKeys::token);
    const ScreenOutcome missing = runTask(state->_submitPayment());
    EXPECT_EQ(missing.text(), "Error: Missing API credentials");
    // Neither attempt emits recorded, the signal a successful payment emits once. The submitting
    // flag is down again and the amount is kept, so the user can retry.
    EXPECT_EQ(recorded.count(), 0);
    EXPECT_FALSE(state->isSubmitting());
    EXPECT_EQ(state->amountText(), "50.00");
}
