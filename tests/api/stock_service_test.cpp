/*
 * Checks that StockService turns the nested opening stock of a product into a flat list of lines,
 * and that it sends edited stock back in the expected form. Reading goes from location to
 * variation to purchase line, and saving posts the product id with the same kind of nesting.
 * Replies come from a fake back office, and failures of either call are thrown with a prefix that
 * names the action.
 */
#include "api/stock_service.h"

#include "fake_back_office_fixture.h"

#include <gmock/gmock.h>

namespace {

constexpr const char* kReadPath = "/connector/api/opening-stock-add/5";
constexpr const char* kSavePath = "/connector/api/opening-stock-save";

class StockServiceTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    StockService m_service;
};

TEST_F(StockServiceTest, ReadFlattensLocationsAndVariationsInOrder) {
    // Location 2 stands before 1 and variation 61 before 51, so the ids come out as 11, 12, 13, 14
    // only if the order of the answer is kept. The note under location 2 is not a list and is
    // skipped without an error.
    const Json answer = Json::parse(R"({"data":{"purchases":{
        "2":{"61":[{"quantity":"1.0000","purchase_line_id":11,"location_id":2,"extra":"x"}],
             "note":"not a list",
             "51":[{"quantity":"2.0000","purchase_line_id":12,"location_id":2},
                   {"quantity":"3.0000","purchase_line_id":13,"location_id":2}]},
        "1":{"51":[{"quantity":"4.0000","purchase_line_id":14,"location_id":1,"lot_number":"L1"}]}}}})");
    m_fake.script("GET", kReadPath, FakeReply::json(200, answer));
    LogCapture log;

    const std::vector<Json> lines = runTask(m_service.fetchPurchaseStocks(5));

    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].method, "GET");
    EXPECT_EQ(m_fake.requests()[0].target, kReadPath);
    // Has to stop the test on a wrong count, because lines[3] is read below.
    ASSERT_EQ(lines.size(), 4u);
    std::vector<long long> ids;
    for (const Json& line : lines)
        ids.push_back(line["purchase_line_id"].get<long long>());
    EXPECT_EQ(ids, (std::vector<long long>{11, 12, 13, 14}));
    // Each line gets the same nine keys in a fixed order: those missing from the answer are filled
    // with null, and unknown ones such as extra are dropped.
    EXPECT_EQ(lines[3].dump(),
              Json::parse(R"({"quantity":"4.0000","purchase_price":null,"purchase_line_id":14,
        "exp_date":null,"lot_number":"L1","transaction_date":null,"purchase_line_note":null,"location_id":1,
        "secondary_unit_quantity":null})")
                  .dump());
    EXPECT_TRUE(log.contains("📡 Fetching purchase stocks from API: " + m_fake.baseUrl() + kReadPath));
    EXPECT_TRUE(log.contains("✅ Fetched 4 purchase records."));
}

TEST_F(StockServiceTest, ReadAnswers) {
    struct Case {
        FakeReply reply;
        const char* error; // empty: an empty list
        bool noDataLine;
    };
    // Missing purchases and an empty purchases list both mean no stock, which is logged but is not
    // an error. A list in place of data or of a location's stock is an error, even when it is
    // empty.
    const std::vector<Case> cases = {
        {FakeReply::json(200, Json::parse(R"({"data":{}})")), "", true},
        {FakeReply::json(200, Json::parse(R"({"data":{"purchases":[]}})")), "", true},
        {FakeReply::json(200, Json::parse(R"({"data":[]})")),
         "Error fetching purchase stocks: Exception: Invalid API response format.", false},
        {FakeReply::json(404, Json::object()),
         "Error fetching purchase stocks: Exception: Failed to fetch purchase stocks: 404", false},
        {FakeReply::json(200, Json::parse(R"({"data":{"purchases":{"1":[]}}})")),
         "Error fetching purchase stocks: Exception: a location's stock is array", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new capture for each case, so that the "no data" line of an earlier case cannot count
        // for a later one.
        LogCapture log;
        m_fake.script("GET", kReadPath, c.reply);
        if (std::string(c.error).empty())
            EXPECT_TRUE(runTask(m_service.fetchPurchaseStocks(5)).empty());
        else
            EXPECT_THAT(errorOf(m_service.fetchPurchaseStocks(5)), ::testing::StartsWith(c.error));
        EXPECT_EQ(log.contains("⚠️ No purchase data found."), c.noDataLine);
    }
}

TEST_F(StockServiceTest, SaveSendsProductAndStocksAndAcceptsOnly200) {
    const Json stocks = Json::parse(R"({"1":{"51":[{"quantity":5,"purchase_price":"0.50","exp_date":null,
        "lot_number":null,"purchase_line_note":null,"transaction_date":"2024-05-01","purchase_line_id":null}]}})");
    LogCapture log;
    // No reply is scripted for this save, so the fake answers by itself.
    runTask(m_service.saveProductStock(5, stocks));

    ASSERT_EQ(m_fake.requests().size(), 1u);
    EXPECT_EQ(m_fake.requests()[0].method, "POST");
    EXPECT_EQ(m_fake.requests()[0].target, kSavePath);
    // Filled key by key, because the comparison is on text and product_id has to come first. The
    // null fields of a stock line are sent as null, not left out.
    Json expected;
    expected["product_id"] = 5;
    expected["stocks"] = stocks;
    EXPECT_EQ(m_fake.requests()[0].body, expected.dump());
    EXPECT_TRUE(log.contains("✅ Product stock saved successfully."));

    // Even a 201 counts as a failed save, unlike when a sell is created.
    m_fake.script("POST", kSavePath, FakeReply::json(201, Json::object()));
    EXPECT_EQ(errorOf(m_service.saveProductStock(5, stocks)),
              "Error saving product stock: Exception: Failed to save product stock: 201");
}

} // namespace
