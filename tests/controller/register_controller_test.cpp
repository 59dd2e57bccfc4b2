/*
 * Checks how RegisterController turns the back office's register reports into RegisterModel
 * records, and how it closes a register. Most tests script a reply on the fake back office, run
 * the controller's task to its end with runTask and compare the returned list or flag. A report
 * that cannot be used gives an empty list and a refused closing gives false. The last test scripts
 * nothing and relies on the fake's own register, so it has to open one, sell and then ask for the
 * report, in that order.
 */
#include "api/sell_service.h"
#include "controller/register_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class RegisterControllerTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    RegisterController m_controller;
};

namespace {
// The query is part of the scripted path, so tests that script this path must ask for location 1.
const std::string currentPath = "/connector/api/current-register?openRegister=true&location_id=1";

// Wraps register details in a full report. The total_sales of 500 sits outside register_details,
// and the credit sale is worked out from both parts. The labels run from custom_pay_1 to
// custom_pay_7, and a report without the seventh is refused as a whole.
Json answerWith(Json registerDetails) {
    Json pt = Json::object();
    for (int i = 1; i <= 7; ++i)
        pt["custom_pay_" + std::to_string(i)] = "Pay " + std::to_string(i);
    return Json{{"runningOrder", false},
                {"register_details", std::move(registerDetails)},
                {"payment_types", pt},
                {"details", {{"transaction_details", {{"total_sales", "500"}}}}}};
}

// Amounts are text, some with thousands separators, so the record's numbers also prove the
// parsing: "1,000" must become 1000.0.
Json details() {
    return Json{{"open_time", "2024-05-01 08:00:00"},
                {"closed_at", nullptr},
                {"location_name", "Main Shop"},
                {"user_name", "Mona"},
                {"initial_amount", "1,000"},
                {"total_cash", "1,250.00"},
                {"total_cash_refund", "50.00"},
                {"total_card", "80"},
                {"total_custom_pay_2", "15.50"},
                {"total_sale", "350"},
                {"current_register_credit_received", "50"},
                {"cash_in_hand", "2,200"},
                {"total_expense", "30"}};
}
} // namespace

TEST_F(RegisterControllerTest, CurrentRegisterBecomesARecord) {
    m_fake.script("GET", currentPath, FakeReply::json(200, answerWith(details())));
    const auto registers = runTask(m_controller.getOpenedRegister(1));
    ASSERT_EQ(registers.size(), 1u);
    const RegisterModel& r = registers[0];
    EXPECT_EQ(r.username, "Mona");
    EXPECT_EQ(r.openingBalance, 1000.0);
    // 1,250.00 in cash less 50.00 refunded gives 1200.
    EXPECT_DOUBLE_EQ(r.totalCashSales, 1200.0) << "net of refunds";
    EXPECT_DOUBLE_EQ(r.totalCardSales, 80.0);
    EXPECT_EQ(r.totalOnlineSales, 15.5);
    EXPECT_EQ(r.creditSale, 100.0) << "500 - 350 - 50";
    EXPECT_DOUBLE_EQ(r.expectedCashInHand, 2200.0);
    EXPECT_EQ(r.expense, 30.0);
    ASSERT_TRUE(r.onlineSalesBreakdown);
    EXPECT_EQ(*r.onlineSalesBreakdown, (std::vector<RegisterModel::LabelAmounts>{{{"Pay 2", 15.5}}}))
        << "labels with 0 are left out by the record";
}

TEST_F(RegisterControllerTest, NoUsableReportGivesAnEmptyList) {
    LogCapture log;
    Json noOpenTime = details();
    noOpenTime.erase("open_time");
    Json missingLabel = answerWith(details());
    missingLabel["payment_types"].erase("custom_pay_7");
    // The first three replies arrive with status 200, so a good status alone does not make a
    // report usable. The last is not JSON at all.
    const FakeReply replies[] = {
        FakeReply::json(200, {{"register_details", nullptr}}),
        FakeReply::json(200, answerWith(noOpenTime)), // an empty open_date cannot be read
        FakeReply::json(200, missingLabel),
        FakeReply::text(502, "<html>bad gateway</html>"),
    };
    for (const auto& reply : replies) {
        m_fake.script("GET", currentPath, reply);
        EXPECT_TRUE(runTask(m_controller.getOpenedRegister(1)).empty()) << reply.body;
    }
    // The log is read once after the loop, so this shows that the line was written at least once,
    // not once for each reply.
    EXPECT_TRUE(log.contains("❌ No open registers found."));
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_TRUE(runTask(m_controller.getOpenedRegister(1)).empty()) << "missing token";
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(RegisterControllerTest, PastRegisterUsesItsOwnQuery) {
    // The details still hold a credit received and a total_expense of "30", so the checks below
    // prove that the past report ignores them rather than finding them absent.
    Json past = answerWith(details());
    past["register_details"]["open_time"] = "2024-04-30 08:00:00";
    m_fake.script("GET", "/connector/api/current-register?getPastRegister=true&location_id=3",
                  FakeReply::json(200, past));
    const auto registers = runTask(m_controller.getOpenedPastRegister(3));
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].creditSale, 0.0) << "a past report carries no credit sale";
    EXPECT_FALSE(registers[0].expense) << "nor expenses";
}

TEST_F(RegisterControllerTest, ClosingFollowsTheServersAnswer) {
    runTask(RegisterService().createRegister(1, 100.0));
    ASSERT_TRUE(m_fake.registerOpen());
    // The cash adds up: 200 deposited and 50 retained make the closing amount of 250.
    Json closeMap = {{"closingAmount", 250.0},
                     {"cashDeposit", 200.0},
                     {"balanceRetained", 50.0},
                     {"differenceNoticed", 0.0},
                     {"locationId", 1}};
    EXPECT_TRUE(runTask(m_controller.closeRegister(closeMap)));
    EXPECT_FALSE(m_fake.registerOpen());
    EXPECT_EQ(
        m_fake.requests().back().body,
        R"({"closing_amount":250.0,"cash_deposited":200.0,"balance_retained":50.0,"difference_noticed":0.0,"location_id":1})");

    // The status is 200 here, so the result has to come from the body.
    m_fake.script("POST", "/connector/api/close-register",
                  FakeReply::json(200, {{"error", "already closed"}}));
    EXPECT_FALSE(runTask(m_controller.closeRegister(closeMap))) << "an answer holding \"error\"";

    // Counted after the two closings above, so that any request from the bad maps would show as a
    // difference.
    const size_t sent = m_fake.requests().size();
    Json missing = closeMap;
    missing.erase("closingAmount");
    // A whole number is refused where a floating-point one is expected: 200 fails although 200.0
    // passed above.
    Json whole = closeMap;
    whole["cashDeposit"] = 200;
    Json textLocation = closeMap;
    textLocation["locationId"] = "1";
    for (const Json& bad : {missing, whole, textLocation})
        EXPECT_FALSE(runTask(m_controller.closeRegister(bad))) << bad.dump();
    EXPECT_EQ(m_fake.requests().size(), sent) << "nothing sent for a bad close map";
}

TEST_F(RegisterControllerTest, ADaysTakingsThroughTheDemoBackOffice) {
    EXPECT_TRUE(runTask(m_controller.getOpenedRegister(1)).empty()) << "no register open yet";
    runTask(RegisterService().createRegister(1, 100.0));
    Json sale = {{"sells",
                  {{"invoice_no", "W00001"},
                   {"final_total", 12.5},
                   {"payments", Json::array({{{"method", "cash"}, {"amount", 9.0}},
                                             {{"method", "custom_pay_2"}, {"amount", 3.5}}})}}}};
    ASSERT_EQ(runTask(SellService().createSellAPI(sale)).value("success", 0), 1);
    const auto registers = runTask(m_controller.getOpenedRegister(1));
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].openingBalance, 100.0);
    EXPECT_DOUBLE_EQ(registers[0].totalCashSales, 9.0);
    EXPECT_EQ(registers[0].totalOnlineSales, 3.5);
    // Opening balance 100 plus 9 in cash gives 109. The 3.5 paid by custom_pay_2 counts as online
    // sales and adds nothing to the drawer.
    EXPECT_DOUBLE_EQ(registers[0].expectedCashInHand, 109.0);
    EXPECT_EQ(registers[0].name, "Main Shop");
}
