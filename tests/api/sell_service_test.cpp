/*
 * Checks how SellService creates, updates and deletes sells and sets their shipping status, using
 * scripted replies from a fake back office. Create and update share one call, in which the
 * presence of an id picks the method. That call and the delete report failures in a map with
 * status and message, a missing token included in the case of the create. The shipping call works
 * differently: it returns true or false for an answer it can read and throws for one it cannot.
 * Each test ends a service call with runTask or errorOf before it looks at the requests or the
 * log.
 */
#include "api/sell_service.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

class SellServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    SellService m_service;
};

namespace {
// Built afresh on each call, so a test can compare what was sent with a second, untouched copy.
Json payload() {
    return Json{{"sells", {{"invoice_no", "W00007"}, {"final_total", 12.0}, {"products", Json::array()}}}};
}
} // namespace

TEST_F(SellServiceTest, CreateIsPostAndAnyIdIsPut) {
    LogCapture log;
    // Nothing is scripted for this call, so the fake's own reply supplies the id.
    const Json created = runTask(m_service.createSellAPI(payload()));
    EXPECT_EQ(created.value("success", 0), 1);
    EXPECT_TRUE(created["id"].is_number_integer());
    const RecordedRequest post = m_fake.requests().back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/connector/api/sell");
    EXPECT_EQ(post.body, payload().dump());
    // Comparing the whole list also catches an extra header, a missing one or a changed order.
    EXPECT_EQ(post.appHeaders(),
              (FakeHeaders{{"content-type", "application/json"},
                           {"accept", "application/json"},
                           {"authorization", std::string("Bearer ") + FakeBackOffice::demoToken}}));
    EXPECT_TRUE(log.contains("➕ Creating New Sell..."));
    EXPECT_TRUE(log.contains("✅ Sell successfully posted to API."));

    // An id of 0 must not be mistaken for no id: whether the optional holds a value decides, not
    // whether that value is zero.
    m_fake.script("PUT", "/connector/api/sell/0",
                  FakeReply::json(201, {{"success", 1}, {"id", 0}, {"extra", "kept"}}));
    EXPECT_EQ(runTask(m_service.createSellAPI(payload(), 0)),
              (Json{{"success", 1}, {"id", 0}, {"extra", "kept"}}))
        << "id 0 is an id; a 201 object comes back unchanged";
    EXPECT_EQ(m_fake.requests().back().method, "PUT");
    EXPECT_TRUE(log.contains("🔄 Updating Sell ID: 0...  " + payload().dump()));
    EXPECT_TRUE(freeOfSecrets(log));
}

TEST_F(SellServiceTest, CreateReportsEveryFailureInItsMap) {
    Json refused = {{"success", 0}, {"msg", "The given data was invalid."}};
    m_fake.script("POST", "/connector/api/sell", FakeReply::json(422, refused));
    // When the refusal has a readable body, it is passed on under response so that the caller can
    // show the server's reason.
    EXPECT_EQ(
        runTask(m_service.createSellAPI(payload())),
        (Json{{"status", "error"}, {"message", "Failed to create/update sell"}, {"response", refused}}));

    // All three have a success status, so the failure lies in the body: not JSON, empty, or a list
    // where an object is needed. There is no usable answer to pass on, hence no response key.
    for (const FakeReply& reply : {FakeReply::text(200, "<html>error</html>"), FakeReply::empty(201),
                                   FakeReply::json(200, Json::array({1}))}) {
        m_fake.script("POST", "/connector/api/sell", reply);
        const Json answer = runTask(m_service.createSellAPI(payload()));
        EXPECT_EQ(answer["status"], "error");
        EXPECT_EQ(answer["message"].get<std::string>().rfind("Exception: ", 0), 0u) << answer.dump();
        EXPECT_FALSE(answer.contains("response"));
    }

    // Removed last, because the calls above need the token. This call turns even missing
    // credentials into its map, whereas updateSellShippingStatus throws for them.
    Settings::instance().remove(SettingsKeys::token);
    EXPECT_EQ(runTask(m_service.createSellAPI(payload())),
              (Json{{"status", "error"}, {"message", "Exception: Missing API credentials"}}));
}

TEST_F(SellServiceTest, SilentServerEndsAsAFailedPost) {
    // One second keeps the wait short, and the configured value reappears in the expected message.
    Settings::instance().setInt(SettingsKeys::httpInactivityTimeoutSeconds, 1);
    m_fake.script("POST", "/connector/api/sell", FakeReply::hanging());
    EXPECT_EQ(runTask(m_service.createSellAPI(payload())),
              (Json{{"status", "error"}, {"message", "Exception: No data from the server for 1 s"}}));
}

TEST_F(SellServiceTest, DeleteCountsOnly200WithAJsonObject) {
    const std::string path = "/connector/api/sell/41";
    // Deleting is stricter than creating: a 201 with a success body is still a failure. For a
    // refused delete the status counts first, so a body that cannot be decoded becomes a null
    // response and raises no parse error.
    const std::pair<FakeReply, Json> cases[] = {
        {FakeReply::json(200, {{"success", 1}}),
         {{"status", "success"}, {"message", "Sell deleted successfully"}}},
        {FakeReply::json(201, {{"success", 1}}),
         {{"status", "error"}, {"message", "Failed to delete sell"}, {"response", {{"success", 1}}}}},
        {FakeReply::json(404, {{"msg", "gone"}}),
         {{"status", "error"}, {"message", "Failed to delete sell"}, {"response", {{"msg", "gone"}}}}},
        // No body to decode: the refusal itself is the answer.
        {FakeReply::empty(204),
         {{"status", "error"}, {"message", "Failed to delete sell"}, {"response", nullptr}}},
        {FakeReply::text(500, "<html>down</html>"),
         {{"status", "error"}, {"message", "Failed to delete sell"}, {"response", nullptr}}},
    };
    for (const auto& [reply, expected] : cases) {
        m_fake.script("DELETE", path, reply);
        EXPECT_EQ(runTask(m_service.deleteSell(41)), expected);
        EXPECT_EQ(m_fake.requests().back().method, "DELETE");
        EXPECT_EQ(m_fake.requests().back().body, "");
    }
    // With status 200 the body does have to be decoded, so the same empty body that gave null
    // under 204 is now an exception message.
    m_fake.script("DELETE", path, FakeReply::empty(200));
    const Json empty = runTask(m_service.deleteSell(41));
    EXPECT_EQ(empty["message"].get<std::string>().rfind("Exception: [json.exception.parse_error", 0), 0u)
        << "an empty body is a decoding failure";
}

TEST_F(SellServiceTest, DeeplyNestedAnswersFailLikeMalformedOnes) {
    const FakeReply deep = FakeReply::nested(200, 100000);
    const std::string malformed = "Exception: [json.exception.parse_error.101]";
    m_fake.script("POST", "/connector/api/sell", deep);
    const Json posted = runTask(m_service.createSellAPI(payload()));
    EXPECT_EQ(posted["status"], "error");
    EXPECT_EQ(posted["message"].get<std::string>().rfind(malformed, 0), 0u) << posted.dump();
    m_fake.script("DELETE", "/connector/api/sell/41", deep);
    const Json deleted = runTask(m_service.deleteSell(41));
    EXPECT_EQ(deleted["message"].get<std::string>().rfind(malformed, 0), 0u) << deleted.dump();
    m_fake.script("POST", "/public/connector/api/update-shipping-status", deep);
    // Here the parse error is thrown with the call's own prefix in front, because a bool result
    // has no room for a message.
    EXPECT_EQ(errorOf(m_service.updateSellShippingStatus(std::nullopt, "7", std::string("delivered")))
                  .rfind("Error updating shipping status: " + malformed, 0),
              0u);
}

struct ShippingCase {
    // An empty optional means that the key is left out of the body, not sent as null.
    std::optional<long long> waiter;
    std::optional<std::string> status;
    const char* body;
};

TEST_F(SellServiceTest, ShippingStatusBodyAndSuccessRule) {
    const std::string path = "/public/connector/api/update-shipping-status";
    m_fake.script("POST", path, FakeReply::json(200, {{"success", 1}}));
    // The four cases cover both optionals present and absent. The id stays a string while the
    // waiter is sent as a number, and shipping_status comes before res_waiter_id whenever both are
    // there.
    const ShippingCase cases[] = {
        {std::nullopt, std::nullopt, R"({"id":"88"})"},
        {std::nullopt, "shipped", R"({"id":"88","shipping_status":"shipped"})"},
        {7, std::nullopt, R"({"id":"88","res_waiter_id":7})"},
        {7, "delivered", R"({"id":"88","shipping_status":"delivered","res_waiter_id":7})"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(runTask(m_service.updateSellShippingStatus(c.waiter, "88", c.status)));
        EXPECT_EQ(m_fake.requests().back().body, c.body);
    }
    LogCapture log;
    // Success takes both status 200 and the number 1: the boolean true does not count, nor does a
    // 1 that arrives with a 500. The log line shows msg when the answer has one and "Unknown
    // error" otherwise.
    const std::pair<FakeReply, const char*> refusals[] = {
        {FakeReply::json(200, {{"success", true}}),
         "\u26A0\uFE0F Failed to update shipping status: Unknown error"},
        {FakeReply::json(200, {{"success", 0}, {"msg", "Sell not found"}}),
         "\u26A0\uFE0F Failed to update shipping status: Sell not found"},
        {FakeReply::json(500, {{"success", 1}}),
         "\u26A0\uFE0F Failed to update shipping status: Unknown error"},
    };
    for (const auto& [reply, line] : refusals) {
        m_fake.script("POST", path, reply);
        EXPECT_FALSE(runTask(m_service.updateSellShippingStatus(std::nullopt, "88", "shipped")));
        EXPECT_TRUE(log.contains(line)) << line;
    }
    // An unreadable body is thrown, not reported as false, so callers can tell a refusal from a
    // broken answer.
    m_fake.script("POST", path, FakeReply::text(200, "not json"));
    EXPECT_EQ(errorOf(m_service.updateSellShippingStatus(std::nullopt, "88", "x"))
                  .rfind("Error updating shipping status: Exception: [json.exception.parse_error", 0),
              0u);
    Settings::instance().remove(SettingsKeys::token);
    // The exact match shows that this error is thrown without the "Error updating shipping status"
    // prefix.
    EXPECT_EQ(errorOf(m_service.updateSellShippingStatus(std::nullopt, "88", "x")),
              "Missing API credentials");
}
