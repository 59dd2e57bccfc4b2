#include "api/expense_service.h"

#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

constexpr const char* kPath = "/connector/api/expense";

Json expenseBody() {
    return Json::parse(R"({"location_id":1,"final_total":25.5,"expense_category_id":2,
        "transaction_date":"2024-05-01 10:30:00.000","additional_notes":"ice","ref_no":"EX-1",
        "payment":[{"amount":25.5,"method":"cash","account_id":5,"paid_on":"05/01/2024 10:30"}]})");
}

class ExpenseServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    ExpenseService m_service;
};

TEST_F(ExpenseServiceTest, SendsEachOperationAsTheServerExpects) {
    LogCapture log;
    const size_t demoCount = m_fake.data()["expenses"].size();
    const auto listed = runTask(m_service.fetchExpenses());
    const ExpenseModel created = runTask(m_service.createExpense(expenseBody()));
    const ExpenseModel updated = runTask(m_service.updateExpense(created.id, expenseBody()));
    runTask(m_service.deleteExpense(created.id));

    const auto& requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string byId = std::string(kPath) + "/" + std::to_string(created.id);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"GET", kPath}, {"POST", kPath}, {"PUT", byId}, {"DELETE", byId}};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, expected[i].first);
        EXPECT_EQ(requests[i].target, expected[i].second);
    }
    EXPECT_EQ(requests[1].body, expenseBody().dump());
    EXPECT_EQ(requests[2].body, expenseBody().dump());
    EXPECT_TRUE(requests[3].body.empty());

    EXPECT_EQ(listed.size(), demoCount);
    EXPECT_GT(created.id, 0);
    EXPECT_EQ(created.finalTotal, 25.5);
    EXPECT_EQ(created.refNo, "EX-1");
    EXPECT_EQ(updated.id, created.id);
    EXPECT_TRUE(log.contains("📡 Fetching expenses from API: " + m_fake.baseUrl() + kPath));
    EXPECT_TRUE(log.contains("📡 Creating expense via API: " + m_fake.baseUrl() + kPath));
    EXPECT_TRUE(log.contains("📡 Response status: 201"));
    EXPECT_TRUE(log.contains("📡 Updating expense via API: " + m_fake.baseUrl() + byId));
    EXPECT_TRUE(log.contains("📡 Deleting expense via API: " + m_fake.baseUrl() + byId));
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(ExpenseServiceTest, ListAnswers) {
    struct Case {
        const char* body;
        int count; // -1: the fetch fails with `error` at the start
        const char* error;
        bool warning;
    };
    const std::vector<Case> cases = {
        {R"({"data":[]})", 0, "", false},
        {R"({"data":{}})", 0, "", true},
        {R"({"data":[{"location_id":3},{"id":9,"final_total":"150.50"}]})", 2, "", false},
        {R"([{"id":1}])", -1, "Error fetching expenses: Exception: Expected a JSON object", false},
        {R"({"data":[{"id":"7"}]})", -1, "Error fetching expenses: Exception: ", false},
        {R"({"data":[1]})", -1, "Error fetching expenses: Exception: an expense is number", false},
        {"<html>", -1, "Error fetching expenses: Exception: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        LogCapture log;
        m_fake.script("GET", kPath, FakeReply::text(200, c.body, "application/json"));
        if (c.count < 0) {
            EXPECT_THAT(errorOf(m_service.fetchExpenses()), StartsWith(c.error));
            continue;
        }
        const auto expenses = runTask(m_service.fetchExpenses());
        ASSERT_EQ(static_cast<int>(expenses.size()), c.count);
        EXPECT_EQ(log.contains("⚠️ API response does not contain a valid 'data' list."), c.warning);
        if (c.count == 2) {
            EXPECT_EQ(expenses[0].id, 0);
            EXPECT_EQ(expenses[0].locationId, 3);
            EXPECT_EQ(expenses[1].finalTotal, 150.5);
        }
    }
}

TEST_F(ExpenseServiceTest, RefusedAnswersAreWrappedTwice) {
    const Json data = Json::parse(R"({"data":{"id":4}})");
    m_fake.script("GET", kPath, FakeReply::json(500, data));
    EXPECT_EQ(errorOf(m_service.fetchExpenses()),
              "Error fetching expenses: Exception: Failed to fetch expenses: 500");
    m_fake.script("POST", kPath, FakeReply::json(422, data));
    EXPECT_EQ(errorOf(m_service.createExpense(Json::object())),
              "Error creating expense: Exception: Failed to create expense: 422");
    m_fake.script("POST", kPath, FakeReply::json(200, Json::parse(R"({"success":1})")));
    EXPECT_EQ(errorOf(m_service.createExpense(Json::object())),
              "Error creating expense: Exception: the answer has no 'data' object");
    m_fake.script("PUT", "/connector/api/expense/4", FakeReply::json(201, data));
    EXPECT_EQ(errorOf(m_service.updateExpense(4, Json::object())),
              "Error updating expense: Exception: Failed to update expense: 201");
    m_fake.script("DELETE", "/connector/api/expense/4", FakeReply::empty(204));
    EXPECT_EQ(errorOf(m_service.deleteExpense(4)),
              "Error deleting expense: Exception: Failed to delete expense: 204");

    // A create answered 201 with the expense is a success.
    m_fake.script("POST", kPath, FakeReply::json(201, data));
    EXPECT_EQ(runTask(m_service.createExpense(Json::object())).id, 4);
}

TEST_F(ExpenseServiceTest, WithoutATokenNothingIsSent) {
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_EQ(errorOf(m_service.fetchExpenses()), "Missing API credentials");
    EXPECT_EQ(errorOf(m_service.createExpense(Json::object())), "Missing API credentials");
    EXPECT_EQ(errorOf(m_service.updateExpense(1, Json::object())), "Missing API credentials");
    EXPECT_EQ(errorOf(m_service.deleteExpense(1)), "Missing API credentials");
    EXPECT_TRUE(m_fake.requests().empty());
}

} // namespace
