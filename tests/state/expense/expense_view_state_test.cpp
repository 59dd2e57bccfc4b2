/*
 * Drives the state behind an expense screen through listing, adding, editing and deleting, with a
 * fake server, a clock set by hand and a shell that records messages. Expenses are served from the
 * fake's data and reach the state through open() or _loadExpenses(); writes are checked through
 * sent(). Payment methods and categories are stored through their controllers, and storeChoices()
 * has to run before open() wherever a save is meant to go through. Deleting asks for a password
 * through a callback, which the fixture answers from m_typed.
 */
#include "controller/expense_category_controller.h"
#include "controller/payment_method_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "recording_shell_events.h"
#include "state/expense/expense_view_state.h"
#include "typed_amount_cases.h"

#include <deque>

namespace {

const std::string expensePath = "/connector/api/expense";

} // namespace

class ExpenseViewStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        Clock::setInstance(&m_clock);
        ShellEvents::install(&m_shell);
        signIn();
    }
    // The clock and the shell are installed as pointers to members of this fixture, so both are
    // taken out before the fixture is destroyed; otherwise later code would reach freed objects.
    void TearDown() override {
        ShellEvents::uninstall(&m_shell);
        Clock::setInstance(nullptr);
        BackOfficeTest::TearDown();
    }

    // The two methods differ in name and account, so a payment sent with "card" and 12 can only
    // come from the second one.
    void storeChoices() {
        PaymentMethodController methods;
        runTask(methods.addPaymentMethod(PaymentMethod::fromJson({{"id", 4},
                                                                  {"business_location_id", 1},
                                                                  {"name", "cash"},
                                                                  {"label", "Cash"},
                                                                  {"account_id", 9}})));
        runTask(methods.addPaymentMethod(PaymentMethod::fromJson({{"id", 6},
                                                                  {"business_location_id", 1},
                                                                  {"name", "card"},
                                                                  {"label", "Card"},
                                                                  {"account_id", 12}})));
        ExpenseCategoryController categories;
        runTask(categories.addExpenseCategory(ExpenseCategory::fromJson({{"id", 3}, {"name", "Rent"}})));
    }

    // Changes the server's side only; a state that is already open shows the new list after its
    // next read.
    void serveExpenses(Json list) { m_fake.data()["expenses"] = std::move(list); }

    // A prompt that types the scripted entries in turn until the check
    // passes; with the script used up it is closed without consent.
    ExpenseViewState::DeletePrompt scriptedPrompt() {
        // The lambda only forwards to a static coroutine. Were it a coroutine itself, its captured
        // pointer would live in the closure and could be gone when the coroutine resumes;
        // parameters taken by value live in the coroutine's own frame.
        return [this](ExpenseViewState::PasswordCheck check) { return typeEntries(this, std::move(check)); };
    }
    static QCoro::Task<bool> typeEntries(ExpenseViewStateTest* test, ExpenseViewState::PasswordCheck check) {
        // Counts prompts opened, not entries typed: two entries in one prompt add 1.
        ++test->m_prompts;
        while (!test->m_typed.empty()) {
            std::string entry = test->m_typed.front();
            // Taken off before the check is awaited, so an entry is tried once; entries left after
            // a match stay for the next prompt.
            test->m_typed.pop_front();
            if (co_await check(entry))
                co_return true;
        }
        co_return false;
    }

    // Matches by prefix, so "/connector/api/expense/7" counts as well as the bare path. The result
    // holds copies, which stay valid when more requests are recorded.
    std::vector<RecordedRequest> sent(const std::string& method) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : m_fake.requests())
            if (r.method == method && r.path.rfind(expensePath, 0) == 0)
                out.push_back(r);
        return out;
    }

    FakeClock m_clock{DateTime::fromLocal(2026, 3, 5, 14, 7, 9, 123000)};
    RecordingShellEvents m_shell;
    std::deque<std::string> m_typed;
    int m_prompts = 0;
};

TEST_F(ExpenseViewStateTest, CardsAndTableTexts) {
    storeChoices();
    // The rows leave out different fields: the third has no amount and adds nothing, so the total
    // is 10 + 20.5 = 30.50.
    serveExpenses(Json::array({{{"id", 1},
                                {"final_total", 10},
                                {"payment_status", "Paid"},
                                {"transaction_date", "2026-01-02 10:00:00"},
                                {"expense_category_id", 3}},
                               {{"id", 2}, {"final_total", 20.5}, {"payment_status", "due"}},
                               {{"id", 3}, {"transaction_date", "2026-1-2"}, {"expense_category_id", 99}}}));
    ExpenseViewState state;
    runTask(state.open());
    EXPECT_EQ(state.totalText(), "QR 30.50");
    // "Paid" with a capital counts as paid, while "due" and a missing status both count as
    // pending.
    EXPECT_EQ(state.paidCount(), 1);
    EXPECT_EQ(state.pendingCount(), 2);
    EXPECT_EQ(state.categoryName(state.expenses()[0].expenseCategoryId), "Rent");
    // Category 99 is not among the stored ones and gets the same text as an expense with no
    // category at all.
    EXPECT_EQ(state.categoryName(state.expenses()[2].expenseCategoryId), "Unknown");
    EXPECT_EQ(state.categoryName(std::nullopt), "Unknown");
    // The time is cut off after the ten characters of the date.
    EXPECT_EQ(ExpenseViewState::dateText(state.expenses()[0].transactionDate), "2026-01-02");
    EXPECT_EQ(ExpenseViewState::dateText(state.expenses()[2].transactionDate), "2026-1-2")
        << "shorter: whole";
    EXPECT_EQ(ExpenseViewState::dateText(std::nullopt), "-");
    ASSERT_EQ(state.paymentMethods().size(), 2u);
    EXPECT_EQ(state.chosenPaymentMethod, state.paymentMethods()[0].id) << "the first stored method";

    serveExpenses(Json::array());
    runTask(state._loadExpenses());
    EXPECT_EQ(state.totalText(), "QR 0.00");
    EXPECT_EQ(state.paidCount(), 0);
    EXPECT_EQ(state.pendingCount(), 0);
}

TEST_F(ExpenseViewStateTest, AddSendsOneClockReadingAndDefaults) {
    storeChoices();
    ExpenseViewState state;
    runTask(state.open());
    state.amountText = "150";
    ASSERT_EQ(state.paymentMethods().size(), 2u);
    // Choosing the second method shows that the choice is sent, since the first one is
    // preselected.
    state.chosenPaymentMethod = state.paymentMethods()[1].id;
    state.noteText = "Water";
    EXPECT_TRUE(runTask(state.save()).isDone());
    const auto posts = sent("POST");
    ASSERT_EQ(posts.size(), 1u);
    // Compared as text, so the order of the keys and the form 150.0 count too. The one clock
    // reading appears in two formats, with milliseconds in the transaction date and only to the
    // minute in paid_on. Location and category, which the test leaves alone, go out as 1.
    EXPECT_EQ(
        posts[0].body,
        R"({"location_id":1,"final_total":150.0,"expense_category_id":1,)"
        R"("transaction_date":"2026-03-05 14:07:09.123","additional_notes":"Water","ref_no":"",)"
        R"("payment":[{"amount":150.0,"method":"card","account_id":12,"paid_on":"03/05/2026 14:07"}]})");
    EXPECT_TRUE(state.amountText.empty()) << "the form is cleared";
    EXPECT_EQ(state.chosenPaymentMethod, state.paymentMethods()[0].id);
    EXPECT_EQ(state.expenses().size(), 2u) << "the list is read again";

    // 456 microseconds more than before: the fraction now takes six digits, where 123000
    // microseconds gave just three.
    m_clock.set(DateTime::fromLocal(2026, 3, 5, 14, 7, 9, 123456));
    state.amountText = "12.5";
    // The choices are held as text but must arrive as JSON numbers.
    state.chosenLocation = "2";
    state.chosenCategory = "3";
    runTask(state.save());
    const Json second = sent("POST").back().json();
    EXPECT_EQ(second["transaction_date"], "2026-03-05 14:07:09.123456");
    EXPECT_EQ(second["location_id"], 2);
    EXPECT_EQ(second["expense_category_id"], 3);
}

TEST_F(ExpenseViewStateTest, TypedAmountsAreRefusedAtTheFieldOrSentExactly) {
    storeChoices();
    serveExpenses(Json::array({{{"id", 7}, {"final_total", 150}}}));
    ExpenseViewState state;
    runTask(state.open());
    // One state runs the whole table twice, first adding and then editing expense 7, so each case
    // has to leave a usable form for the next: an accepted save clears it, and a refused one is
    // cleared by hand.
    for (const bool editing : {false, true})
        for (const TypedAmountCase& c : typedAmountCases()) {
            SCOPED_TRACE((editing ? "edit " : "add ") + c.typed);
            // Drops the requests of earlier cases, so that the writes counted below belong to this
            // one.
            m_fake.clearRequests();
            // Must come before the amount is typed, because starting an edit fills the amount
            // field from the expense.
            if (editing)
                state._editExpense(7);
            state.amountText = c.typed;
            runTask(state.save());
            const auto writes = sent(editing ? "PUT" : "POST");
            EXPECT_EQ(state.amountError(), c.refusal);
            if (c.refusal) {
                EXPECT_TRUE(writes.empty()) << "nothing is sent";
                EXPECT_EQ(state.amountText, c.typed) << "the form keeps what was typed";
                EXPECT_EQ(state.isEditing(), editing);
                state._clearForm();
                EXPECT_EQ(state.amountError(), std::nullopt) << "a cleared form shows no refusal";
                continue;
            }
            // Stops here if nothing was sent, since the next lines index the first write.
            ASSERT_EQ(writes.size(), 1u);
            // The amount goes out twice, as the total and as the single payment, and the two must
            // agree.
            EXPECT_EQ(writes[0].json()["final_total"], c.sent);
            EXPECT_EQ(writes[0].json()["payment"][0]["amount"], c.sent);
        }
}

TEST_F(ExpenseViewStateTest, EditShowsTheShortestAmountAndUpdateRedatesInPlace) {
    storeChoices();
    serveExpenses(Json::array({{{"id", 7},
                                {"final_total", 150},
                                {"ref_no", "R7"},
                                {"location_id", 42},
                                {"transaction_date", "2024-01-12 10:00:00"},
                                {"payment_status", "paid"}}}));
    ExpenseViewState state;
    runTask(state.open());
    // Fills the form from the listed expense: the whole number 150 becomes "150.0", and the
    // missing category stays unset instead of becoming a default.
    state._editExpense(7);
    EXPECT_TRUE(state.isEditing());
    EXPECT_EQ(state.amountText, "150.0");
    EXPECT_EQ(state.referenceText, "R7");
    EXPECT_EQ(state.chosenLocation, "42") << "kept though no stored location has it";
    EXPECT_EQ(state.chosenCategory, std::nullopt);

    // Moved away from both the fixture's time and the expense's 2024 date, so the date sent shows
    // that an update takes the current time.
    m_clock.set(DateTime::fromLocal(2026, 4, 1, 9, 0, 0));
    state.amountText = "175.25";
    // Forgets the read made by open(); the later check for no GET then speaks of the save alone.
    m_fake.clearRequests();
    const ScreenOutcome outcome = runTask(state.save());
    EXPECT_EQ(outcome, ScreenOutcome::message("Expense updated successfully", MessageKind::success));
    const auto puts = sent("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].path, "/connector/api/expense/7");
    // A reading with no fraction still prints three digits.
    EXPECT_EQ(puts[0].json()["transaction_date"], "2026-04-01 09:00:00.000");
    EXPECT_EQ(puts[0].json()["location_id"], 42);
    EXPECT_TRUE(sent("GET").empty()) << "the list is not read again";
    ASSERT_EQ(state.expenses().size(), 1u);
    EXPECT_EQ(state.expenses()[0].finalTotal, 175.25);
    EXPECT_FALSE(state.isEditing());
}

TEST_F(ExpenseViewStateTest, SaveRefusalsFailuresAndADoublePress) {
    // Opened before any payment method is stored, so save() has none to use and stops before
    // sending.
    ExpenseViewState none;
    runTask(none.open());
    none.amountText = "5";
    EXPECT_EQ(runTask(none.save()),
              ScreenOutcome::message("Please select a payment method", MessageKind::error));
    EXPECT_TRUE(sent("POST").empty());

    storeChoices();
    ExpenseViewState state;
    runTask(state.open());
    // The 200 ms delay keeps the first save under way while the second press is made, and the 500
    // then lets the same request test the failure text.
    m_fake.script("POST", expensePath, [](const RecordedRequest&) {
        FakeReply reply = FakeReply::json(500, {{"message", "down"}});
        reply.delayMs = 200;
        return reply;
    });
    state.amountText = "5";
    auto first = state.save();
    // The second press ends with a plain done outcome and no message, while the first is still
    // waiting for its reply.
    EXPECT_TRUE(runTask(state.save()).isDone());
    const ScreenOutcome failed = runTask(std::move(first));
    EXPECT_EQ(sent("POST").size(), 1u) << "a second press while saving posts nothing";
    EXPECT_EQ(failed.text().rfind("Failed to add expense: Exception: Error ", 0), 0u) << failed.text();
    EXPECT_EQ(state.amountText, "5") << "the form keeps its values";
}

TEST_F(ExpenseViewStateTest, DeleteNeedsTheExactPasswordAndNeverLogsIt) {
    Settings::instance().setHashed(SettingsKeys::deleteDataPassword, "s3cret-pw");
    serveExpenses(Json::array({{{"id", 1}, {"final_total", 10}}, {{"id", 2}, {"final_total", 20}}}));
    ExpenseViewState state(scriptedPrompt());
    runTask(state.open());
    // Starts before the first password is typed, so it covers all three prompts.
    LogCapture log;

    // The second entry is the right password with a space on either side; it is refused, so
    // entries are not trimmed before the check.
    m_typed = {"wrong-pw", " s3cret-pw "};
    EXPECT_TRUE(runTask(state._deleteExpense(1)).isDone()) << "closed after two wrong entries";
    // One message for each wrong entry, shown while the prompt stays open.
    EXPECT_EQ(m_shell.messages().size(), 2u);
    EXPECT_EQ(m_shell.messages()[0], (RecordingShellEvents::Message{"Incorrect password. Please try again.",
                                                                    MessageKind::error, 0}));
    EXPECT_TRUE(sent("DELETE").empty());

    // A wrong entry does not end the prompt: the second one is checked in the same prompt and
    // gives consent.
    m_typed = {"nope", "s3cret-pw"};
    const ScreenOutcome deleted = runTask(state._deleteExpense(1));
    EXPECT_EQ(deleted, ScreenOutcome::message("Expense deleted successfully.", MessageKind::success));
    ASSERT_EQ(sent("DELETE").size(), 1u);
    EXPECT_EQ(sent("DELETE")[0].path, "/connector/api/expense/1");
    // The row is taken out of the list held by the state, without reading the list again.
    ASSERT_EQ(state.expenses().size(), 1u);
    EXPECT_EQ(state.expenses()[0].id, 2);
    EXPECT_EQ(sent("GET").size(), 1u) << "only the opening read";

    // Only the path of expense 2 fails. The password is right this time, so the request is sent,
    // but the row must stay because the server kept the expense.
    m_fake.script("DELETE", expensePath + "/2", FakeReply::json(500, {{"message", "locked"}}));
    m_typed = {"s3cret-pw"};
    EXPECT_EQ(runTask(state._deleteExpense(2)),
              ScreenOutcome::message("Failed to delete expense. Please try again.", MessageKind::error));
    EXPECT_EQ(state.expenses().size(), 1u);

    // Searching for a part of the password also finds the entry typed with spaces around it.
    EXPECT_EQ(log.all().find("s3cret"), std::string::npos);
    EXPECT_EQ(log.all().find("wrong-pw"), std::string::npos);
    // Five entries were typed, but there was one prompt for each of the three delete calls.
    EXPECT_EQ(m_prompts, 3);

    ExpenseViewState withoutPrompt;
    runTask(withoutPrompt.open());
    EXPECT_TRUE(runTask(withoutPrompt._deleteExpense(2)).isDone());
    // The two requests are those for expenses 1 and 2 made with the prompt; the state without one
    // adds none.
    EXPECT_EQ(sent("DELETE").size(), 2u) << "no prompt, no consent";
}
