/*
 * Drives RegisterService against a fake back office and checks the requests it sends, the maps it
 * returns and the errors it throws. A test scripts a reply for one method and target, runs the
 * service call to its end with runTask, then compares the answer and often the recorded requests.
 * The fixture signs in first, so a token and a base URL are on hand until a test removes them.
 * Missing settings come out as exceptions, while a body that cannot be decoded comes back as a map
 * with an error key. The report arithmetic is also tested on its own, through static functions
 * that need no server.
 */
#include "api/register_service.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class RegisterServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    // GoogleTest constructs the fixture, this member included, before SetUp() runs. The service
    // therefore exists before sign-in and has to look up the token when a call is made, not when
    // it is built.
    RegisterService m_service;
};

namespace {
// Replies are scripted for the full target, so the parameter order matters, as does userCheck,
// which goes out with the open query but not with the closed one.
const std::string openQuery = "/connector/api/register-report?status=open&location_id=4&userCheck=true";
const std::string closeQuery = "/connector/api/register-report?status=close&location_id=4";

// A current-register answer with every part the report reads.
Json currentAnswer() {
    // The amounts mix numbers, plain strings and strings with thousands commas, because the report
    // copies some and reformats others: total_cash stays "300.0000", while initial_amount "1,000"
    // becomes "1000.00". Pay methods 2 and 4 to 7 have no total here and come out as "0.00".
    Json rd = {{"open_time", "2024-05-01 08:00:00"},
               {"closed_at", nullptr},
               {"location_name", "Main Shop"},
               {"user_name", "  Mona  "},
               {"initial_amount", "1,000"},
               {"total_cash", "300.0000"},
               {"total_card", 120},
               {"total_custom_pay_1", "10.50"},
               {"total_custom_pay_3", 4.5},
               {"total_sale", "350"},
               {"current_register_credit_received", "50"},
               {"cash_in_hand", "1,300.5"},
               {"total_expense", "30.00"}};
    Json pt = Json::object();
    // All seven labels are needed. The report fails on a missing one even when nothing was paid by
    // that method, as ReportsThatCannotBeBuilt shows with custom_pay_5.
    for (int i = 1; i <= 7; ++i)
        pt["custom_pay_" + std::to_string(i)] = "Method " + std::to_string(i);
    // total_sales is the starting figure for credit_sale: 500 less total_sale 350 less credit
    // received 50 gives the "100.00" of the current report.
    Json details = {{"transaction_details", {{"total_sales", "500"}}},
                    {"product_details", Json::array({{{"name", "Tea"}, {"qty", 3}}})}};
    return Json{
        {"runningOrder", true}, {"register_details", rd}, {"payment_types", pt}, {"details", details}};
}
} // namespace

struct CurrentRegisterCase {
    const char* name;
    FakeReply open;
    // Left empty when the closed query must not be reached. The loop then scripts a 500 for it, so
    // a stray second request would also spoil the answer.
    std::optional<FakeReply> closed;
    Json expected;
    // 1 when the open query settles the answer or fails, 2 when the closed query had to follow.
    size_t requests;
};

TEST_F(RegisterServiceTest, CurrentRegisterStatus) {
    // One entry whose closed_date is null or absent is enough to count as open, even beside closed
    // ones. Otherwise cash_returned_to_cash_box comes from the last entry of the closed list, so
    // "150.00" is taken and not "10.00", and an empty list gives null.
    const CurrentRegisterCase cases[] = {
        {"open",
         FakeReply::json(
             200, Json::array({{{"id", 1}, {"closed_date", "x"}}, {{"id", 2}, {"closed_date", nullptr}}})),
         std::nullopt,
         {{"register_open", true}},
         1},
        {"open without closed_date",
         FakeReply::json(200, Json::array({{{"id", 2}}})),
         std::nullopt,
         {{"register_open", true}},
         1},
        {"none open, none closed",
         FakeReply::json(200, Json::array()),
         FakeReply::json(200, Json::array()),
         {{"register_open", false}, {"cash_returned_to_cash_box", nullptr}},
         2},
        {"last one closed",
         FakeReply::json(200, Json::array({{{"closed_date", "2024-05-01"}}})),
         FakeReply::json(200, Json::array({{{"cash_returned_to_cash_box", "10.00"}},
                                           {{"cash_returned_to_cash_box", "150.00"}}})),
         {{"register_open", false}, {"cash_returned_to_cash_box", "150.00"}},
         2},
        {"open query refused",
         FakeReply::json(500, {{"message", "x"}}),
         std::nullopt,
         {{"error", "Failed to fetch open register data"}, {"status", 500}},
         1},
        {"closed query refused",
         FakeReply::json(200, Json::array()),
         FakeReply::json(404, Json::object()),
         {{"error", "Failed to fetch closed register data"}, {"status", 404}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake goes on recording from case to case, so the counts and indexes below hold only
        // if each case starts from an empty list.
        m_fake.clearRequests();
        m_fake.script("GET", openQuery, c.open);
        m_fake.script("GET", closeQuery, c.closed.value_or(FakeReply::json(500, Json::object())));
        EXPECT_EQ(runTask(m_service.getCurrentRegister(4)), c.expected);
        // This has to be an ASSERT: with too few requests the indexing below would read past the
        // end.
        ASSERT_EQ(m_fake.requests().size(), c.requests);
        EXPECT_EQ(m_fake.requests()[0].target, openQuery);
        if (c.requests > 1)
            EXPECT_EQ(m_fake.requests()[1].target, closeQuery);
        for (const auto& r : m_fake.requests())
            EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + FakeBackOffice::demoToken);
    }
    // A 200 status says nothing about the body. The parse failure must be caught inside the
    // service and returned in the map, not thrown at the caller.
    m_fake.script("GET", openQuery, FakeReply::text(200, "<html>maintenance</html>"));
    const Json broken = runTask(m_service.getCurrentRegister(4));
    // rfind(prefix, 0) == 0 is a starts-with test, which leaves the rest of the JSON library's
    // message open.
    EXPECT_EQ(broken.value("error", std::string()).rfind("Exception: [json.exception.parse_error", 0), 0u)
        << broken.dump();
}

TEST_F(RegisterServiceTest, MissingBaseUrlOrTokenIsThrown) {
    // Without a token these calls throw instead of returning an error map, and errorOf hands back
    // the message of what was thrown.
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_EQ(errorOf(m_service.openedRegister(4)), "Missing API token");
    EXPECT_EQ(errorOf(m_service.closeRegister(4, 1, 1, 0, 0)), "Missing API token");
    // The token is still missing here, so the changed message shows which of the two checks comes
    // first.
    execSql("DELETE FROM auth_requirements");
    EXPECT_EQ(errorOf(m_service.getCurrentRegister(4)), "Failed to fetch authentication data")
        << "the base URL is read first";
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST_F(RegisterServiceTest, CurrentReportMapAndItsArithmetic) {
    m_fake.script("GET", "/connector/api/current-register?openRegister=true&location_id=4",
                  FakeReply::json(200, currentAnswer()));
    const Json answer = runTask(m_service.openedRegister(4));
    // Online sales are 10.50 + 4.5 = "15.00", cash_in_hand "1,300.5" becomes "1300.50", and the
    // spaces around the user name are trimmed. Values that are copied keep their type, so
    // total_card stays the number 120.
    const Json expected = Json::parse(R"({"register_open":true,"data":[{
        "running_order":true,"open_date":"2024-05-01 08:00:00","closed_date":null,"name":"Main Shop",
        "username":"Mona","user_type":"user","opening_balance":"1000.00","total_cash_sales":"300.0000",
        "total_cash_refund":"0.00","total_refund":"0.00","credit_received":"0.00","supplier_payment":"0.00",
        "total_card_sales":120,"total_card_refund":"0.00","total_online_sales":"15.00",
        "online_sales_breakdown":[{"Method 1":"10.50","Method 2":"0.00","Method 3":4.5,"Method 4":"0.00",
                                   "Method 5":"0.00","Method 6":"0.00","Method 7":"0.00"}],
        "credit_sale":"100.00","total_sale":"350","expected_cash_in_hand":"1300.50",
        "product_details":[{"name":"Tea","qty":3}],"total_expense":"30.00","expense_by_cash":"0.00",
        "product_details_by_brand":[],"types_of_service_details":[],
        "transaction_details":{"total_sales":"500"}}]})");
    // Comparing the text is stricter than comparing values: 120 and 120.0 are equal as Json but
    // print differently.
    EXPECT_EQ(answer.dump(), expected.dump()) << "keys, order and number forms";
}

TEST_F(RegisterServiceTest, PastReportHasSixteenKeys) {
    Json past = currentAnswer();
    past["register_details"].erase("user_name");
    m_fake.script("GET", "/connector/api/current-register?getPastRegister=true&location_id=4",
                  FakeReply::json(200, past));
    const Json answer = runTask(m_service.openedPastRegister(4));
    // Stops here if no report was built, since the lines below index into data.
    ASSERT_TRUE(answer.value("register_open", false)) << answer.dump();
    const Json& report = answer["data"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : report.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"running_order", "open_date", "closed_date", "name", "username",
                                              "user_type", "opening_balance", "total_cash_sales",
                                              "total_cash_refund", "total_card_sales", "total_card_refund",
                                              "total_online_sales", "online_sales_breakdown", "credit_sale",
                                              "total_sale", "expected_cash_in_hand"}));
    // The same figures give "100.00" in the current report; the past report does not work the
    // difference out.
    EXPECT_EQ(report["credit_sale"], "0.00");
    EXPECT_EQ(report["username"], "admin") << "no user_name";
}

TEST(RegisterReportTest, CreditSaleWithoutTransactionDetails) {
    Json answer = currentAnswer();
    answer.erase("details");
    // The flag false selects the current form of the report. With no details, total_sales counts
    // as 0, so credit_sale is 0 - 350 - 50 = -400.00: the result may go negative and is not held
    // at zero.
    const Json report = RegisterService::buildReport(answer, false);
    EXPECT_EQ(report["credit_sale"], "-400.00");
    // The defaults differ in kind, an empty object for the transaction details and an empty list
    // for the products, so readers of the report can rely on the type.
    EXPECT_EQ(report["transaction_details"], Json::object());
    EXPECT_EQ(report["product_details"], Json::array());
}

TEST(RegisterReportTest, LenientNumbers) {
    // Commas and outer spaces are dropped before reading, and signs and exponents are understood,
    // so "1e2" is 100. Whatever is not a number gives 0 instead of an error, and that includes
    // true, which is not taken as 1.
    const std::pair<Json, double> cases[] = {{"1,000", 1000}, {"1,250.00", 1250}, {12, 12},    {4.5, 4.5},
                                             {nullptr, 0},    {"abc", 0},         {"", 0},     {true, 0},
                                             {" 7 ", 7},      {"-3.5", -3.5},     {"1e2", 100}};
    for (const auto& [value, expected] : cases)
        EXPECT_DOUBLE_EQ(RegisterService::lenientNumber(value), expected) << value.dump();
}

TEST_F(RegisterServiceTest, ReportsThatCannotBeBuilt) {
    const std::string path = "/connector/api/current-register?openRegister=true&location_id=4";
    Json missingLabel = currentAnswer();
    missingLabel["payment_types"].erase("custom_pay_5");
    Json badUser = currentAnswer();
    badUser["register_details"]["user_name"] = 5;
    // No register_details, or null in their place, means that no register is open. A refused
    // request gives the same answer, even when its body holds a complete report.
    const std::pair<FakeReply, Json> cases[] = {
        {FakeReply::json(200, {{"register_details", nullptr}}), {{"register_open", false}}},
        {FakeReply::json(200, {{"runningOrder", false}}), {{"register_open", false}}},
        {FakeReply::json(500, currentAnswer()), {{"register_open", false}}},
    };
    for (const auto& [reply, expected] : cases) {
        m_fake.script("GET", path, reply);
        EXPECT_EQ(runTask(m_service.openedRegister(4)), expected);
    }
    // These answers claim success but have the wrong shape: a label missing, a number where the
    // user name should be text, a list at the top. They must end as errors, not as a closed
    // register.
    for (const Json& broken : {missingLabel, badUser, Json::array()}) {
        m_fake.script("GET", path, FakeReply::json(200, broken));
        const Json answer = runTask(m_service.openedRegister(4));
        ASSERT_TRUE(answer.contains("error")) << answer.dump();
        EXPECT_EQ(answer["error"].get<std::string>().rfind("Exception: ", 0), 0u);
    }
}

TEST_F(RegisterServiceTest, OpenAndCloseSendTheirBodies) {
    // Created before the first call, so that the check for secrets covers the log of both opening
    // and closing.
    LogCapture log;
    const Json opened = runTask(m_service.createRegister(1, 100));
    EXPECT_EQ(opened.value("success", 0), 1) << opened.dump();
    // The amount is passed as the integer 100 but sent as 100.0, because it travels as a
    // floating-point value. The keys keep the order in which they were inserted.
    EXPECT_EQ(m_fake.requests().back().body, R"({"location_id":1,"initial_amount":100.0})");
    EXPECT_TRUE(m_fake.registerOpen());

    // After the location come the closing amount, the deposit, the balance kept and the
    // difference. Three neighbouring values are distinct, so swapped arguments would show in the
    // body.
    const Json closed = runTask(m_service.closeRegister(1, 250.5, 200, 50.5, 0));
    EXPECT_FALSE(closed.contains("error")) << closed.dump();
    const RecordedRequest& r = m_fake.requests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/connector/api/close-register");
    EXPECT_EQ(
        r.body,
        R"({"closing_amount":250.5,"cash_deposited":200.0,"balance_retained":50.5,"difference_noticed":0.0,"location_id":1})");
    EXPECT_FALSE(m_fake.registerOpen());
    EXPECT_TRUE(freeOfSecrets(log));

    // A refusal keeps the status and the raw body text, and that text need not be JSON.
    m_fake.script("POST", "/connector/api/cash-register", FakeReply::text(422, "already open", "text/plain"));
    EXPECT_EQ(runTask(m_service.createRegister(1, 5)),
              (Json{{"error", "Failed to create register"}, {"status", 422}, {"body", "already open"}}));
    // 201 passes the status check, so it is the shape of the body that fails here.
    m_fake.script("POST", "/connector/api/close-register", FakeReply::json(201, Json::array()));
    const Json listAnswer = runTask(m_service.closeRegister(1, 0, 0, 0, 0));
    EXPECT_EQ(listAnswer["error"].get<std::string>().rfind("Exception: ", 0), 0u)
        << "a list is not an answer";
}

TEST_F(RegisterServiceTest, HostileAnswersEndInTheErrorMap) {
    const std::string malformed = "Exception: [json.exception.parse_error.101]";
    // Nesting 100000 levels deep must be reported as a parse error like any malformed text,
    // instead of being followed down level by level.
    const FakeReply deep = FakeReply::nested(200, 100000);
    m_fake.script("GET", openQuery, deep);
    const Json current = runTask(m_service.getCurrentRegister(4));
    // The dump is cut to 200 characters so that a failure does not flood the test output with the
    // nested text.
    EXPECT_EQ(current.value("error", std::string()).rfind(malformed, 0), 0u) << current.dump().substr(0, 200);
    m_fake.script("GET", "/connector/api/current-register?openRegister=true&location_id=4", deep);
    const Json report = runTask(m_service.openedRegister(4));
    EXPECT_EQ(report.value("error", std::string()).rfind(malformed, 0), 0u) << report.dump().substr(0, 200);
    m_fake.script("POST", "/connector/api/cash-register", deep);
    const Json opened = runTask(m_service.createRegister(1, 5));
    EXPECT_EQ(opened.value("error", std::string()).rfind(malformed, 0), 0u) << opened.dump().substr(0, 200);

    // An error page in Latin-1 without its character set named.
    m_fake.script("POST", "/connector/api/cash-register",
                  FakeReply::latin1(422, {{"message", "Caisse d\u00e9j\u00e0 ouverte"}}, false));
    const Json refused = runTask(m_service.createRegister(1, 5));
    // In Latin-1 each accented letter is a single byte that is not valid UTF-8 here, so each
    // becomes one replacement character, EF BF BD. The letter j and the space that follow are not
    // hex digits, so they end the \xBD escapes.
    EXPECT_EQ(refused["body"], "{\"message\":\"Caisse d\xEF\xBF\xBDj\xEF\xBF\xBD ouverte\"}");
    // By default dump() throws on a string that is not valid UTF-8, so this holds only because the
    // body was repaired before it went into the map.
    EXPECT_NO_THROW(refused.dump());
}
