#include "api/contact_service.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class ContactServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    ContactService m_service;
};

namespace {
const std::string contactPath = "/public/connector/api/contactapi";

Json contact(long long id, const char* name) {
    return Json{{"id", id}, {"name", name}, {"created_by", 1}, {"type", "customer"}};
}
} // namespace

TEST_F(ContactServiceTest, FetchAlwaysSendsAllFourParametersEncoded) {
    const std::tuple<std::string, int, int, std::string, std::string> cases[] = {
        {"", 1, -1, "", "per_page=-1&page=1&name=&type="},
        {"ali", 2, 15, "supplier", "per_page=15&page=2&name=ali&type=supplier"},
        {"a/b+c d", 1, 10, "customer", "per_page=10&page=1&name=a%2Fb%2Bc%20d&type=customer"},
        {"أحمد", 1, 10, "", "per_page=10&page=1&name=%D8%A3%D8%AD%D9%85%D8%AF&type="},
    };
    for (const auto& [name, page, perPage, type, query] : cases) {
        runTask(m_service.fetchContacts(name, page, perPage, type));
        EXPECT_EQ(m_fake.requests().back().path, contactPath);
        EXPECT_EQ(m_fake.requests().back().query, query) << name;
    }
    LogCapture log;
    const ContactFetchResult all = runTask(m_service.fetchContacts());
    EXPECT_EQ(all.data.size(), 3u);
    EXPECT_EQ(all.total, 3);
    EXPECT_EQ(all.data[2].supplierBusinessName, "Doha Supplies W.L.L.");
    EXPECT_TRUE(log.contains("Fetching contacts from: " + m_fake.baseUrl() + contactPath +
                             "?per_page=-1&page=1&name=&type="));
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(ContactServiceTest, FetchReadsTheTotalAndFailsWhole) {
    const std::pair<Json, std::pair<size_t, long long>> cases[] = {
        {{{"data", Json::array({contact(1, "A"), contact(2, "B")})}}, {2, 2}},
        {{{"data", Json::array({contact(1, "A")})}, {"meta", {{"total", 40}}}}, {1, 40}},
        {{{"data", Json::array({contact(1, "A")})}, {"meta", {{"total", nullptr}}}}, {1, 1}},
        {{{"data", nullptr}}, {0, 0}},
    };
    for (const auto& [body, expected] : cases) {
        m_fake.script("GET", contactPath, FakeReply::json(200, body));
        const ContactFetchResult page = runTask(m_service.fetchContacts());
        EXPECT_EQ(page.data.size(), expected.first) << body.dump();
        EXPECT_EQ(page.total, expected.second) << body.dump();
    }
    m_fake.script("GET", contactPath, FakeReply::json(201, {{"data", Json::array()}}));
    EXPECT_EQ(errorOf(m_service.fetchContacts()),
              "Error fetching contacts: Exception: Failed to fetch contacts: 201");
    m_fake.script("GET", contactPath,
                  FakeReply::json(200, {{"data", Json::array({contact(1, "A"), {{"name", "no creator"}}})}}));
    EXPECT_EQ(errorOf(m_service.fetchContacts()).rfind("Error fetching contacts: Exception: ", 0), 0u)
        << "one contact that does not read fails the page";
}

TEST_F(ContactServiceTest, CreateAndUpdateReadTheAnswersData) {
    const Json quickAdd = {
        {"type", "customer"}, {"first_name", "Mona"}, {"last_name", ""}, {"mobile", "+97455"}};
    LogCapture log;
    const Contact created = runTask(m_service.addOnlineContact(quickAdd));
    EXPECT_EQ(created.firstName, "Mona");
    ASSERT_TRUE(created.id);
    EXPECT_EQ(m_fake.requests().back().method, "POST");
    EXPECT_EQ(m_fake.requests().back().body, quickAdd.dump());
    EXPECT_TRUE(log.contains("contact adding response body: "));

    m_fake.script("PUT", contactPath + "/2", FakeReply::json(201, {{"data", contact(2, "Ahmed K")}}));
    Json update = contact(2, "Ahmed K");
    update["shipping_custom_field_details"] = "{\"zone\":56}";
    EXPECT_EQ(runTask(m_service.updateOnlineContact(update)).name, "Ahmed K") << "201 is accepted";
    EXPECT_EQ(m_fake.requests().back().method, "PUT");
    EXPECT_EQ(m_fake.requests().back().target, contactPath + "/2");
    EXPECT_EQ(m_fake.requests().back().body, update.dump());
    EXPECT_TRUE(log.contains("in api service {\"zone\":56}"));
    EXPECT_TRUE(log.contains("Contact updating response body: "));

    m_fake.script("POST", contactPath, FakeReply::json(500, {{"message", "down"}}));
    EXPECT_EQ(errorOf(m_service.addOnlineContact(quickAdd)),
              "Error adding contact: Exception: Failed to add contact: 500");
    EXPECT_TRUE(log.contains("contact adding response body: {\"message\":\"down\"}"))
        << "logged whatever the status";
    m_fake.script("POST", contactPath, FakeReply::json(201, {{"data", {{"id", 9}, {"name", "No creator"}}}}));
    EXPECT_EQ(errorOf(m_service.addOnlineContact(quickAdd)).rfind("Error adding contact: Exception: ", 0),
              0u);
    m_fake.script("PUT", contactPath + "/2", FakeReply::json(404, {{"message", "gone"}}));
    EXPECT_EQ(errorOf(m_service.updateOnlineContact(update)),
              "Error during contact update: Exception: Update failed: 404");
}

TEST_F(ContactServiceTest, UpdateChecksCredentialsThenTheIdBeforeSending) {
    m_fake.clearRequests();
    EXPECT_EQ(errorOf(m_service.updateOnlineContact(Json{{"id", nullptr}, {"name", "X"}})),
              "Missing contact ID for update");
    EXPECT_EQ(errorOf(m_service.updateOnlineContact(Json{{"name", "X"}})), "Missing contact ID for update");
    EXPECT_EQ(
        errorOf(m_service.updateOnlineContact(Json{{"id", "2/../../sell/1"}})).rfind("Invalid contact ID", 0),
        0u)
        << "an id that is not a whole number never becomes part of the path";
    EXPECT_EQ(errorOf(m_service.updateOnlineContact(Json{{"id", 18446744073709551615ULL}}))
                  .rfind("Invalid contact ID", 0),
              0u)
        << "an id beyond 64 signed bits must not wrap into another contact's id";
    EXPECT_TRUE(m_fake.requests().empty());

    Settings::instance().remove(SettingsKeys::token);
    EXPECT_EQ(errorOf(m_service.updateOnlineContact(Json{{"id", nullptr}})), "Missing API credentials");
}

TEST_F(ContactServiceTest, PaymentNeedsAnObjectAnswer) {
    const Json payment = {
        {"contact_id", 2}, {"amount", 20.0}, {"method", "cash"},  {"paid_on", "2024-02-01 10:00:00"},
        {"account_id", 1}, {"note", ""},     {"type", "customer"}};
    EXPECT_TRUE(runTask(m_service.addPaymentForContact(payment)));
    EXPECT_EQ(m_fake.requests().back().target, contactPath + "-payment");
    EXPECT_EQ(m_fake.requests().back().body, payment.dump());

    m_fake.script("POST", contactPath + "-payment", FakeReply::json(200, Json::array({1})));
    EXPECT_EQ(
        errorOf(m_service.addPaymentForContact(payment)).rfind("Error processing payment: Exception: ", 0),
        0u);
    m_fake.script("POST", contactPath + "-payment", FakeReply::json(422, {{"message", "bad"}}));
    EXPECT_EQ(errorOf(m_service.addPaymentForContact(payment)),
              "Error processing payment: Exception: Failed to process payment: 422");
}
