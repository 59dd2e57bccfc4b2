/*
 * Checks the purchase client in both directions: reading a page of purchases with its total, and
 * posting a new one. Replies are scripted on the fake server, the coroutine is run, and the
 * recorded request, the returned records or the error text are compared. Failures in both
 * directions carry an outer prefix, "Exception: " and then the cause.
 */
#include "api/purchase_service.h"

#include "fake_back_office_fixture.h"

#include <gmock/gmock.h>

using ::testing::StartsWith;

namespace {

constexpr const char* kPurchasePath = "/connector/api/purchase";

// Built afresh at each call with the same members in the same order, so a second call can serve as
// the expected body of the request.
Json purchaseMap() {
    return Json::parse(
        R"({"contact_id":3,"ref_no":"PO-7","transaction_date":"05/01/2024 10:30","status":"received",
        "location_id":1,"final_total":24.5,"total_before_tax":24.5,"discount_type":"fixed","discount_amount":0.0,
        "tax_amount":0.0,"shipping_charges":0.0,
        "purchases":[{"product_id":5,"variation_id":51,"quantity":"2","purchase_price":12.25,"pp_without_discount":12.25,
          "discount_percent":0.0,"purchase_price_inc_tax":12.25,"default_sell_price":15.0,"item_tax":0.0,
          "purchase_line_tax_id":null}],
        "payment":[{"amount":24.5,"method":"cash","account_id":5,"paid_on":"05/01/2024 10:30"}]})");
}

// The id is passed as Json so that a test can give it as a number or as a text.
Json purchaseRow(const Json& id) {
    Json row =
        Json::parse(R"({"transaction_date":"2024-01-11 08:30:00","ref_no":"PO-1","final_total":"1200.00"})");
    row["id"] = id;
    return row;
}

class PurchaseServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    PurchaseService m_service;
};

TEST_F(PurchaseServiceTest, PageAsksForPageAndSizeAndKeepsTheTotal) {
    Json page;
    // One id is the number 17, the other the text "18"; both must be read as numbers.
    page["data"] = Json::array({purchaseRow(17), purchaseRow("18")});
    page["meta"] = Json::parse(R"({"total":42,"current_page":2,"last_page":5})");
    m_fake.script("GET", kPurchasePath, FakeReply::json(200, page));
    LogCapture log;

    const auto result = runTask(m_service.fetchPurchasesWithDataTable(2, 10));

    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].method, "GET");
    EXPECT_EQ(m_fake.requests()[0].target, std::string(kPurchasePath) + "?page=2&per_page=10");
    ASSERT_EQ(result.data.size(), 2u);
    EXPECT_EQ(result.data[0].id, 17);
    EXPECT_EQ(result.data[1].id, 18);
    // The row holds the total as the text "1200.00", which is read as a number.
    EXPECT_EQ(result.data[0].finalTotal, 1200);
    // The total is taken from meta and not from the two rows on this page.
    EXPECT_EQ(result.total, 42);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PurchaseServiceTest, PageFailures) {
    // The second row lacks its date while the first is complete, so one unreadable row must fail
    // the whole page instead of being dropped.
    Json withoutDate = purchaseRow(3);
    withoutDate.erase("transaction_date");
    Json badPage;
    badPage["data"] = Json::array({purchaseRow(1), withoutDate});

    m_fake.script("GET", kPurchasePath, FakeReply::json(500, Json::object()));
    EXPECT_EQ(errorOf(m_service.fetchPurchasesWithDataTable(1, 10)),
              "Error fetching purchases: Exception: Failed to load purchases: 500");
    // Both replies have status 200 and fail later, one while reading a row and one while parsing
    // the body.
    for (const FakeReply& reply : {FakeReply::json(200, badPage), FakeReply::text(200, "oops")}) {
        m_fake.script("GET", kPurchasePath, reply);
        const std::string error = errorOf(m_service.fetchPurchasesWithDataTable(1, 10));
        EXPECT_THAT(error, StartsWith("Error fetching purchases: Exception: "));
        // The prefix alone would pass the check above, so the length makes sure that a cause is
        // really there.
        EXPECT_GT(error.size(), std::string("Error fetching purchases: Exception: ").size())
            << "the cause follows";
    }
}

TEST_F(PurchaseServiceTest, CreationSendsTheMapAndAcceptsOnly200WithData) {
    LogCapture log;
    // No reply is scripted yet, so the fake's own handling of the POST answers, and the reference
    // number of the sent map comes back.
    const Purchase created = runTask(m_service.createPurchase(purchaseMap()));
    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].method, "POST");
    EXPECT_EQ(m_fake.requests()[0].target, kPurchasePath);
    EXPECT_EQ(m_fake.requests()[0].body, purchaseMap().dump());
    EXPECT_EQ(created.refNo, "PO-7");
    EXPECT_TRUE(log.contains("✅ Purchase created successfully"));

    // The data is complete, so the status alone causes the refusal. The body is appended to the
    // message: "201 - " and then the answer as compact text.
    Json answer;
    answer["data"] = purchaseRow(9);
    m_fake.script("POST", kPurchasePath, FakeReply::json(201, answer));
    EXPECT_EQ(errorOf(m_service.createPurchase(Json::object())),
              "Error creating purchase: Exception: Failed to create purchase: 201 - " + answer.dump());
    // A missing data member and a null one give the same error, even when the answer reports
    // success.
    for (const char* body : {R"({"success":1})", R"({"data":null})"}) {
        m_fake.script("POST", kPurchasePath, FakeReply::json(200, Json::parse(body)));
        EXPECT_EQ(errorOf(m_service.createPurchase(Json::object())),
                  "Error creating purchase: Exception: Invalid API response: Missing 'data' key")
            << body;
    }
}

} // namespace
