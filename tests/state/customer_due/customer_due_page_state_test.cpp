/*
 * Drives a paged contact list with customer and supplier tabs against a scripted fake server, and
 * checks the calculation of due amounts without one. The fixture's reply echoes the page and name
 * asked for, so lastQuery() shows what was requested and the contact's name shows which answer was
 * kept. Tests change m_total and m_slowName between calls, because the scripted handler reads both
 * at each request. Settings carry the saved page and page size from one state object to the next.
 */
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "state/customer_due/customer_due_page_state.h"

#include <map>

namespace {

const std::string contactsPath = "/public/connector/api/contactapi";

// A map ignores the order of the items, so a test can compare a whole query at once; a repeated
// key keeps its last value.
std::map<std::string, std::string> queryOf(const RecordedRequest& request) {
    std::map<std::string, std::string> items;
    for (const auto& [key, value] : request.queryItems())
        items[key] = value;
    return items;
}

} // namespace

class CustomerDuePageStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        // One named contact per request, named after the page asked for;
        // the total is whatever the test set.
        m_fake.script("GET", contactsPath, [this](const RecordedRequest& request) {
            // Both at() calls below throw on a missing key, so the handler relies on page and name
            // being sent, even when the name is empty.
            const auto query = queryOf(request);
            FakeReply reply = FakeReply::json(
                200,
                {{"data",
                  Json::array(
                      {{{"id", 1}, {"created_by", 1}, {"name", "p" + query.at("page") + query.at("name")}}})},
                 {"meta", {{"total", m_total}}}});
            // The delay depends on the search text, so one request can be held back while a later
            // one for another text overtakes it.
            if (query.at("name") == m_slowName)
                reply.delayMs = 300;
            return reply;
        });
    }

    // Gives an empty map when nothing was requested; at() on that result then throws instead of
    // reading a stale value.
    std::map<std::string, std::string> lastQuery() const {
        const auto requests = m_fake.requestsTo(contactsPath);
        return requests.empty() ? std::map<std::string, std::string>{} : queryOf(requests.back());
    }

    long long m_total = 31;
    // No test searches for "-", so no reply is delayed until a test sets another text.
    std::string m_slowName = "-";
    CustomerDuePageState m_state;
};

TEST_F(CustomerDuePageStateTest, OpensOnTheSavedPageOrOnPageOneOfFifteen) {
    runTask(m_state._loadData());
    EXPECT_EQ(lastQuery(), (std::map<std::string, std::string>{
                               {"per_page", "15"}, {"page", "1"}, {"name", ""}, {"type", "customer"}}));
    EXPECT_EQ(m_state.pageCount(), 3) << "31 at 15 a page";
    EXPECT_FALSE(m_state.isLoading());

    // Stored before the second state is constructed, so the values are in place by the time it
    // loads.
    Settings::instance().setInt(CustomerDuePageState::perPageKey, 25);
    Settings::instance().setInt(CustomerDuePageState::currentPageKey, 5);
    m_total = 40;
    CustomerDuePageState restored;
    runTask(restored._loadData());
    EXPECT_EQ(lastQuery().at("per_page"), "25");
    EXPECT_EQ(lastQuery().at("page"), "5");
    EXPECT_EQ(restored.currentPage(), 5);
    EXPECT_EQ(restored.pageCount(), 2) << "a restored page past the count stays as it was";
    // Page 5 minus 1 asks for 4, which is above the 2 pages that 40 contacts fill at 25 a page.
    runTask(restored._goToPage(restored.currentPage() - 1));
    EXPECT_EQ(lastQuery().at("page"), "2") << "clamped to the count";
}

TEST_F(CustomerDuePageStateTest, SearchFiltersFromThreeCharactersAndGoesBackToPageOne) {
    runTask(m_state._loadData());
    runTask(m_state._goToPage(3));
    EXPECT_EQ(Settings::instance().getInt(CustomerDuePageState::currentPageKey), 3);

    // Even a text too short to filter counts as an edit: the page falls from 3 to 1, in the
    // request and in the settings.
    runTask(m_state.searchEdited("ab"));
    EXPECT_EQ(lastQuery().at("name"), "") << "two characters ask for the whole list";
    EXPECT_EQ(lastQuery().at("page"), "1");
    EXPECT_EQ(Settings::instance().getInt(CustomerDuePageState::currentPageKey), 1);

    // Unescaped, the & and = would split this text into a name "a" and a second item "b" with the
    // value "c".
    runTask(m_state.searchEdited("a&b=c"));
    EXPECT_EQ(lastQuery().at("name"), "a&b=c") << "sent as one value";
    runTask(m_state.searchEdited("عمر"));
    EXPECT_EQ(lastQuery().at("name"), "عمر") << "three Arabic letters filter";

    runTask(m_state._goToPage(2));
    runTask(m_state.searchCleared());
    EXPECT_EQ(lastQuery().at("name"), "");
    EXPECT_EQ(lastQuery().at("page"), "2") << "clearing is no edit";
}

TEST_F(CustomerDuePageStateTest, TabsPageSizeAndPageButtons) {
    runTask(m_state._loadData());
    runTask(m_state._goToPage(2));
    runTask(m_state._handleTabChange(1));
    EXPECT_EQ(lastQuery().at("type"), "supplier");
    EXPECT_EQ(lastQuery().at("page"), "1");

    runTask(m_state._goToPage(99));
    EXPECT_EQ(m_state.currentPage(), 3);
    runTask(m_state._goToPage(-4));
    EXPECT_EQ(m_state.currentPage(), 1);

    // Leaves page 1 first, so that the return to it after the change of page size can be seen.
    runTask(m_state._goToPage(2));
    runTask(m_state.setPageSize(10));
    EXPECT_EQ(lastQuery().at("per_page"), "10");
    EXPECT_EQ(lastQuery().at("page"), "1");
    // 31 contacts at 10 a page fill three pages and start a fourth.
    EXPECT_EQ(m_state.pageCount(), 4);
    EXPECT_EQ(Settings::instance().getInt(CustomerDuePageState::perPageKey), 10);

    // With no contacts the highest page is 0, below the lowest page 1; the lower bound has to win.
    m_total = 0;
    runTask(m_state._fetchContacts());
    EXPECT_EQ(m_state.pageCount(), 0);
    runTask(m_state._goToPage(5));
    EXPECT_EQ(lastQuery().at("page"), "1") << "page 1 of 0 asks for page 1";
}

TEST_F(CustomerDuePageStateTest, AFailureShowsItsMessageAndRetryFetchesAgain) {
    runTask(m_state._loadData());
    // Replaces the fixture's reply only after a good load, so there is a page count of 3 to keep.
    m_fake.script("GET", contactsPath, FakeReply::json(500, {{"message", "down"}}));
    runTask(m_state._goToPage(2));
    ASSERT_TRUE(m_state.errorText().has_value());
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    EXPECT_EQ(m_state.errorText()->rfind("Failed to load contacts: Error fetching contacts: ", 0), 0u)
        << *m_state.errorText();
    EXPECT_EQ(m_state.errorText()->rfind("Failed to load contacts: Exception: ", 0), std::string::npos)
        << "the error's message, not its exception text";
    EXPECT_EQ(m_state.pageCount(), 3) << "the strip keeps the last count";
    EXPECT_FALSE(m_state.isLoading());

    m_fake.clearScripts();
    runTask(m_state._fetchContacts());
    EXPECT_FALSE(m_state.errorText().has_value());
}

TEST_F(CustomerDuePageStateTest, AnAnswerOvertakenByANewerFetchChangesNothing) {
    runTask(m_state._loadData());
    m_slowName = "old";
    // Started but not waited for, so its delayed reply is still outstanding when the search for
    // "new" runs to its end.
    auto slow = m_state.searchEdited("old");
    runTask(m_state.searchEdited("new"));
    ASSERT_EQ(m_state.contacts().size(), 1u);
    EXPECT_EQ(m_state.contacts()[0].name, "p1new");
    // Waiting here makes sure the old reply has come in before the contacts are checked again.
    runTask(std::move(slow));
    EXPECT_EQ(m_state.contacts()[0].name, "p1new");
    EXPECT_FALSE(m_state.isLoading());
}

TEST(CustomerDueAmounts, FormulasFollowTheTabNotTheContactType) {
    struct Case {
        Json contact;
        bool customerTab;
        double due, returnDue, totalDue;
    };
    // The customer tab reads the sell fields and the supplier tab the purchase fields, whatever
    // the type says. The unpaid opening balance goes into the total alone: 1 + (50 - 20) = 31,
    // while due stays 1. On the supplier tab due is what is left to pay, 100 - 40 = 60, and a sell
    // return of 7 is ignored.
    const std::vector<Case> cases = {
        {{{"type", "customer"}, {"sell_due", 0}, {"sell_return_due", 10}}, true, 0, 10, 10},
        {{{"type", "supplier"}, {"purchase_due", 100}, {"purchase_paid", 40}}, false, 60, 0, 60},
        {{{"type", "supplier"}, {"purchase_due", 100}, {"sell_due", 5}}, true, 5, 0, 5},
        {{{"sell_due", 1}, {"opening_balance", 50}, {"opening_balance_paid", 20}}, true, 1, 0, 31},
        {{{"type", "customer"}, {"sell_return_due", 7}, {"purchase_due", 3}}, false, 3, 0, 3},
        {Json::object(), true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the failure text below dumps the case as the table has it, without
        // the two added fields.
        Json json = c.contact;
        json["name"] = "C";
        json["created_by"] = 1;
        const auto a = CustomerDuePageState::amountsOf(Contact::fromJson(json), c.customerTab);
        EXPECT_DOUBLE_EQ(a.due, c.due) << c.contact.dump();
        EXPECT_DOUBLE_EQ(a.returnDue, c.returnDue) << c.contact.dump();
        EXPECT_DOUBLE_EQ(a.totalDue, c.totalDue) << c.contact.dump();
    }
}
