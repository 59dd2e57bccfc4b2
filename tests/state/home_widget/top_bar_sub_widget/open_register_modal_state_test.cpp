/*
 * Drives the state behind an open-register dialog through submit() and checks what reaches the
 * create call, what the shell is told and whether finished fires. The main fixture replaces the
 * create call with a coroutine that records its arguments in m_openings, pauses, then throws or
 * returns m_answer, so a test picks the outcome by setting members before it submits. A second
 * fixture passes no collaborators and checks the request that arrives at a fake back office.
 */
#include "state/home_widget/top_bar_sub_widget/open_register_modal_state.h"

#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"

#include <QCoro/QCoroTimer>

#include <cmath>

#include <gmock/gmock.h>

namespace {

// Equality compares the doubles exactly, and 0.0 equals -0.0 under it, so the sign of a zero needs
// its own check.
struct Opening {
    long long locationId;
    double amount;
    bool operator==(const Opening&) const = default;
};

} // namespace

class OpenRegisterModalStateTest : public PosTest {
protected:
    // Each state gets location 3 and no cash amount. m_finished adds up over all states made in
    // one test, so tests with several states compare totals or differences.
    std::unique_ptr<OpenRegisterModalState> makeState() {
        OpenRegisterModalState::Collaborators with;
        with.shell = &m_shell;
        with.createRegister = [this](long long id, double amount) { return create(this, id, amount); };
        auto state = std::make_unique<OpenRegisterModalState>(3, std::nullopt, with);
        QObject::connect(state.get(), &OpenRegisterModalState::finished, [this] { ++m_finished; });
        return state;
    }
    // Static with the fixture as a parameter: a coroutine copies its parameters into its frame, so
    // the pointer is still there after the pause.
    static QCoro::Task<Json> create(OpenRegisterModalStateTest* test, long long id, double amount) {
        // Recorded before the pause and the throw, so a failing attempt counts as well.
        test->m_openings.push_back({id, amount});
        // The back office takes a while, so a second press meets the first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (test->m_throw)
            throw std::runtime_error("Missing API token");
        co_return test->m_answer;
    }

    RecordingShellEvents m_shell;
    std::vector<Opening> m_openings;
    Json m_answer = Json{{"success", true}};
    bool m_throw = false;
    int m_finished = 0;
};

TEST_F(OpenRegisterModalStateTest, AmountTextsAreSentAsNumbersAndNoNumberNotAtAll) {
    struct Case {
        const char* text;
        std::optional<double> sent;
        const char* message; // a refusal's, none for an empty text
    };
    const char* notANumber = "Please enter a number, such as 12.50";
    // "-0" must go out as plain zero and "1,500" is refused for its comma. The empty text sends
    // nothing and shows no message either.
    for (const Case& c : {Case{"0", 0.0, nullptr}, Case{"250.5", 250.5, nullptr}, Case{"-0", 0.0, nullptr},
                          Case{"abc", std::nullopt, notANumber}, Case{"1,500", std::nullopt, notANumber},
                          Case{"", std::nullopt, nullptr}}) {
        SCOPED_TRACE(c.text);
        m_openings.clear();
        // The shell is shared by all cases and keeps its messages, so only the growth is checked.
        const size_t messagesBefore = m_shell.messages().size();
        auto state = makeState();
        EXPECT_EQ(state->amountText(), "0");
        state->setAmountText(c.text);
        // Validity only asks for some text: "abc" passes here and is refused by submit().
        EXPECT_EQ(state->isValid(), *c.text != '\0');
        runTask(state->submit());
        const std::vector<Opening> expected =
            c.sent ? std::vector<Opening>{Opening{3, *c.sent}} : std::vector<Opening>{};
        EXPECT_EQ(m_openings, expected);
        if (c.sent)
            EXPECT_FALSE(std::signbit(m_openings[0].amount));
        ASSERT_EQ(m_shell.messages().size(), messagesBefore + (c.message ? 1 : 0));
        if (c.message)
            EXPECT_EQ(m_shell.messages().back().text, c.message);
    }
    // One for each text that was sent: "0", "250.5" and "-0".
    EXPECT_EQ(m_finished, 3);
}

TEST_F(OpenRegisterModalStateTest, AmountsBeyondTheBoundAreRefusedWithAMessage) {
    struct Case {
        const char* text;
        bool sent;
    };
    // The upper bound is inclusive: 10000000 is sent, one cent more is not. "1e8" does parse as a
    // number, 100,000,000, so it gets the range message and not the one for text that is no
    // number.
    for (const Case& c : {Case{"10000000", true}, Case{"10000000.01", false}, Case{"-5", false},
                          Case{"04800001234511", false}, Case{"1e8", false}}) {
        SCOPED_TRACE(c.text);
        m_openings.clear();
        const size_t messagesBefore = m_shell.messages().size();
        const int finishedBefore = m_finished;
        auto state = makeState();
        state->setAmountText(c.text);
        runTask(state->submit());
        EXPECT_EQ(m_openings.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(m_finished - finishedBefore, c.sent ? 1 : 0) << "a refused amount keeps the dialog";
        EXPECT_FALSE(state->isSubmitting());
        if (c.sent) {
            EXPECT_EQ(m_shell.messages().size(), messagesBefore);
            continue;
        }
        ASSERT_EQ(m_shell.messages().size(), messagesBefore + 1);
        EXPECT_EQ(m_shell.messages().back().text, "Enter an opening amount between 0 and 10,000,000.");
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
    }
}

TEST_F(OpenRegisterModalStateTest, ASecondPressWhileOpeningDoesNothing) {
    auto state = makeState();
    bool sawSubmitting = false;
    // The flag is back to false once the submit ends, so |= keeps any true value seen along the
    // way.
    QObject::connect(state.get(), &OpenRegisterModalState::changed,
                     [&] { sawSubmitting |= state->isSubmitting(); });
    // A QCoro task starts running when it is called, so the first submit is already waiting inside
    // create() when the second one begins.
    QCoro::Task<void> first = state->submit();
    QCoro::Task<void> second = state->submit();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_TRUE(sawSubmitting);
    EXPECT_FALSE(state->isSubmitting());
    EXPECT_EQ(m_openings.size(), 1u);
}

TEST_F(OpenRegisterModalStateTest, ARefusalClosesWithItsErrorAndMissingCredentialsKeepTheDialog) {
    m_answer = {{"error", "Failed to create register"}, {"status", 422}, {"body", "{}"}};
    auto refused = makeState();
    runTask(refused->submit());
    EXPECT_EQ(m_finished, 1);
    EXPECT_EQ(m_shell.messages(), (std::vector<RecordingShellEvents::Message>{
                                      {"Failed to create register", MessageKind::error, 0}}));

    // From here create() throws instead of answering: an error answer closes the dialog, an
    // exception leaves it open.
    m_throw = true;
    LogCapture log;
    auto missing = makeState();
    runTask(missing->submit());
    EXPECT_EQ(m_finished, 1) << "the dialog stays";
    EXPECT_FALSE(missing->isSubmitting()) << "and can be submitted again";
    EXPECT_TRUE(log.contains("Error creating register: Missing API token"));
    runTask(missing->submit());
    // One from the refused state and two from the missing one; the third shows that the failed
    // submit did not block the next.
    EXPECT_EQ(m_openings.size(), 3u);
}

class OpenRegisterBackOfficeTest : public BackOfficeTest {};

TEST_F(OpenRegisterBackOfficeTest, CredentialsAreCheckedBeforeAnyRequest) {
    // The order matters: the first pass runs with nothing stored, and what the second pass stores
    // stays for the rest of the test. Each pass must fail with its own log line.
    for (const bool withCredentials : {false, true}) {
        if (withCredentials)
            storeCredentials();
        LogCapture log;
        OpenRegisterModalState state(1, std::nullopt);
        bool finished = false;
        QObject::connect(&state, &OpenRegisterModalState::finished, [&] { finished = true; });
        runTask(state.submit());
        EXPECT_FALSE(finished);
        EXPECT_TRUE(log.contains(withCredentials
                                     ? "Error creating register: Missing API token"
                                     : "Error creating register: Failed to fetch authentication data"))
            << log.all();
    }
    EXPECT_TRUE(m_fake.requests().empty());

    // The token was the last missing piece, so the same call now gets through and sends the text
    // "75" as the number 75.0.
    saveToken();
    OpenRegisterModalState state(1, std::nullopt);
    state.setAmountText("75");
    bool finished = false;
    QObject::connect(&state, &OpenRegisterModalState::finished, [&] { finished = true; });
    runTask(state.submit());
    EXPECT_TRUE(finished);
    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].json(), (Json{{"location_id", 1}, {"initial_amount", 75.0}}));
}
