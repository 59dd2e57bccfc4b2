/*
 * Drives the product client against a fake back office: it fetches the catalogue and splits it
 * into products, location links, variations and combos, searches and pages, and adds, edits and
 * deletes products. A test scripts a reply or lets the fake answer from its own data, runs the
 * coroutine with runTask or errorOf, and then inspects the recorded request, the log and the
 * lists. The edit and delete tests also go through ProductController, which fills the local store
 * whose copy they compare with the server's. One test without a server holds the streaming
 * catalogue reader to the results and errors of the reader that parses the whole tree.
 */
#include "api/network_utils.h"
#include "api/product_service.h"
#include "controller/product_controller.h"
#include "fake_back_office_fixture.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "large_catalogue.h"

class ProductServiceTest : public BackOfficeTest {
protected:
    // The base set-up comes first, then the sign-in, so each test starts with a token; the one
    // that needs it missing removes it again.
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
    }
    ProductService m_service;
};

namespace {

// The leading /public belongs to the product path and not to baseUrl(): the expected log lines put
// it after the base address.
const char* const catalogue = "/public/connector/api/product";

// A product with two variation groups (the second without a name), null
// entries the split must pass over, and a product without an id.
Json lenientCatalogue() {
    return Json::parse(R"({"data": [
      {"id": 7, "name": "Tea", "product_custom_field1": "شاي",
       "product_locations": [{"id": 1, "name": "Main"}, {"id": "2"}],
       "product_variations": [
         {"name": "Size", "variations": [
            {"id": 71, "product_id": 7, "name": "Small", "sub_sku": "T-1", "sell_price_inc_tax": "3.00",
             "combo_variations": []},
            null,
            {"id": 72, "product_id": 7, "name": "Large", "combo_variations": [
               {"variation_id": 11, "quantity": "2", "unit_id": 1}, null]}]},
         {"variations": [{"id": 73, "combo_variations": [{"variation_id": 12, "quantity": 1, "unit_id": 1}]}]},
         null]},
      {"name": "No id", "product_locations": [{"id": 3}],
       "product_variations": [{"name": "X", "variations": [
          {"id": 81, "combo_variations": [{"variation_id": 13, "quantity": 1}]}]}]}
    ]})");
}

} // namespace

TEST_F(ProductServiceTest, CatalogueSplitsIntoFourListsInTheServersOrder) {
    m_fake.script("GET", catalogue, FakeReply::json(200, lenientCatalogue()));
    LogCapture log;
    const CatalogueLists lists = runTask(m_service.fetchProducts());
    EXPECT_EQ(m_fake.requests().back().target, "/public/connector/api/product?per_page=-1");

    ASSERT_EQ(lists.product.size(), 1u) << "a product without an id gives no product record";
    EXPECT_EQ(lists.product[0].id, 7);
    EXPECT_EQ(lists.product[0].productCustomField1, "شاي");

    // Location "2" is read as the number 2. A missing product id becomes 0, which is how the last
    // link turns into {0, 3}.
    std::vector<std::pair<long long, long long>> links;
    for (const auto& l : lists.productLocation)
        links.emplace_back(l.productId, l.locationId);
    EXPECT_EQ(links, (std::vector<std::pair<long long, long long>>{{7, 1}, {7, 2}, {0, 3}}))
        << "the links of the product without an id are kept, with product 0";

    // Variation 73 is left out because its group has no name, while 81 stays although its product
    // has no id.
    std::vector<std::pair<long long, std::string>> variations;
    for (const auto& v : lists.variation)
        variations.emplace_back(v.variationId, v.templateName);
    EXPECT_EQ(variations,
              (std::vector<std::pair<long long, std::string>>{{71, "Size"}, {72, "Size"}, {81, "X"}}))
        << "a group without a name contributes no variations";
    // The price stays the text the server sent; as a number it would lose its trailing zeros.
    EXPECT_EQ(lists.variation[0].spIncTax, "3.00");

    // Combos are collected apart from the variation records: {7, 12, 1} comes from variation 73,
    // which has no record of its own. Null entries add nothing.
    std::vector<std::tuple<long long, long long, long long>> combos;
    for (const auto& c : lists.comboVariation)
        combos.emplace_back(c.productId, c.variationId, c.quantity);
    EXPECT_EQ(combos,
              (std::vector<std::tuple<long long, long long, long long>>{{7, 11, 2}, {7, 12, 1}, {0, 13, 1}}))
        << "combos of a nameless group still count";
    EXPECT_TRUE(log.contains("📡 Fetching products from API: " + m_fake.baseUrl() +
                             "/public/connector/api/product?per_page=-1"));
    EXPECT_TRUE(freeOfSecrets(log));

    // With an id the path gains "/7" and the query stays the same; the answer goes through the
    // same split, so the product without an id is dropped here too.
    m_fake.script("GET", std::string(catalogue) + "/7", FakeReply::json(200, lenientCatalogue()));
    EXPECT_EQ(runTask(m_service.fetchProducts(7)).product.size(), 1u);
    EXPECT_EQ(m_fake.requests().back().target, "/public/connector/api/product/7?per_page=-1");
}

TEST_F(ProductServiceTest, CatalogueWithoutAListIsEmptyAndFailuresAreWrapped) {
    // No data member, a null one and an object in place of the list are treated alike: a warning
    // and four empty lists, with no exception.
    for (const Json& body : {Json{{"meta", 1}}, Json{{"data", nullptr}}, Json{{"data", {{"id", 1}}}}}) {
        m_fake.script("GET", catalogue, FakeReply::json(200, body));
        LogCapture log;
        const CatalogueLists lists = runTask(m_service.fetchProducts());
        EXPECT_TRUE(lists.product.empty() && lists.productLocation.empty() && lists.variation.empty() &&
                    lists.comboVariation.empty())
            << body.dump();
        EXPECT_TRUE(log.contains("API response does not contain a valid 'data' list.")) << body.dump();
    }

    m_fake.script("GET", catalogue, FakeReply::json(404, {{"message", "Not Found"}}));
    EXPECT_EQ(errorOf(m_service.fetchProducts()),
              "Error fetching products: Exception: Failed to fetch products: 404");
    // Only status 200 is accepted; a 201 fails even though its body is a complete catalogue.
    m_fake.script("GET", catalogue, FakeReply::json(201, lenientCatalogue()));
    EXPECT_EQ(errorOf(m_service.fetchProducts()),
              "Error fetching products: Exception: Failed to fetch products: 201");
    // The status is fine here, so the failure comes from parsing. Its wording is the parser's, so
    // just the prefix is compared.
    m_fake.script("GET", catalogue, FakeReply::text(200, "<html>oops</html>"));
    EXPECT_EQ(errorOf(m_service.fetchProducts()).rfind("Error fetching products: Exception: ", 0), 0u);
    // The list is valid but its element is a text. One bad element fails the whole fetch instead
    // of being skipped.
    m_fake.script("GET", catalogue, FakeReply::json(200, {{"data", Json::array({"not a product"})}}));
    EXPECT_EQ(errorOf(m_service.fetchProducts()).rfind("Error fetching products: ", 0), 0u);

    Settings::instance().remove(SettingsKeys::token);
    // Earlier calls in this test have left requests behind; once they are cleared, an empty list
    // proves that the missing token stops the call before anything is sent.
    m_fake.clearRequests();
    EXPECT_EQ(errorOf(m_service.fetchProducts()), "Missing API credentials") << "never wrapped";
    EXPECT_TRUE(m_fake.requests().empty());
}

TEST_F(ProductServiceTest, QuickSearchEncodesTheTextAsAUriComponent) {
    // An empty search sends neither name nor sku. Otherwise both carry the same text, with a space
    // as %20 and a plus as %2B, since a bare plus in a query is often read as a space. The marks '
    // ( ) ! stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"", "per_page=5"},
        {"a/b", "per_page=5&name=a%2Fb&sku=a%2Fb"},
        {"a+b c", "per_page=5&name=a%2Bb%20c&sku=a%2Bb%20c"},
        {"كرك", "per_page=5&name=%D9%83%D8%B1%D9%83&sku=%D9%83%D8%B1%D9%83"},
        {"it's (1)!", "per_page=5&name=it's%20(1)!&sku=it's%20(1)!"},
    };
    for (const auto& [search, query] : cases) {
        const Json answer = runTask(m_service.fetchProductsRaw(search));
        EXPECT_TRUE(answer.contains("data"));
        EXPECT_EQ(m_fake.requests().back().query, query) << search;
    }
    // This message starts with a cross sign, which the otherwise equal message of the paged list
    // does not have; the two must not be merged.
    m_fake.script("GET", catalogue, FakeReply::json(500, {{"message", "down"}}));
    EXPECT_EQ(errorOf(m_service.fetchProductsRaw("tea")), "❌ Failed to load products: 500") << "not wrapped";
}

TEST_F(ProductServiceTest, PagedListAsksForSingleProductsByNameAndSku) {
    // Two of the three single products fit on the page, so the row count and the total differ,
    // which shows that the total is not taken from the rows.
    const PaginatedResponse<ProductModel> page = runTask(m_service.fetchProductsWithDataTable(1, 2, ""));
    EXPECT_EQ(m_fake.requests().back().query, "page=1&per_page=2&variable_type=single");
    EXPECT_EQ(page.data.size(), 2u);
    EXPECT_EQ(page.total, 3) << "the server's count of single products";

    // With three single products in all, page 2 at ten per page lies past the end; that gives an
    // empty page and no error.
    const PaginatedResponse<ProductModel> found =
        runTask(m_service.fetchProductsWithDataTable(2, 10, "Karak Tea"));
    EXPECT_EQ(m_fake.requests().back().query,
              "page=2&per_page=10&variable_type=single&name=Karak%20Tea&sku=Karak%20Tea");
    EXPECT_TRUE(found.data.empty());

    m_fake.script("GET", catalogue, FakeReply::json(500, {{"message", "down"}}));
    EXPECT_EQ(errorOf(m_service.fetchProductsWithDataTable(1, 10, "")), "Failed to load products: 500")
        << "not wrapped";
}

TEST_F(ProductServiceTest, AddPostsTheFormAndAccepts201) {
    // The form goes out exactly as given: the price is a text and must still be "4.00" in the
    // body.
    const Json form = {{"name", "Saffron Tea"}, {"sku", "ST1"}, {"single_dsp", "4.00"}};
    m_fake.script("POST", catalogue, FakeReply::json(201, {{"success", 1}, {"product_id", 990}}));
    LogCapture log;
    EXPECT_EQ(runTask(m_service.addProduct(form)), (Json{{"success", 1}, {"product_id", 990}}));
    EXPECT_EQ(m_fake.requests().back().method, "POST");
    EXPECT_EQ(m_fake.requests().back().body, form.dump());
    EXPECT_TRUE(log.contains("📡 Sending POST request to add product: " + m_fake.baseUrl() + catalogue));
    EXPECT_TRUE(log.contains("✅ Product added successfully: "));

    m_fake.script("POST", catalogue, FakeReply::json(422, {{"message", "invalid"}}));
    EXPECT_EQ(errorOf(m_service.addProduct(form)),
              "Error adding product: Exception: Failed to add product: 422");
}

TEST_F(ProductServiceTest, UpdateMapReadsTheFirstVariationsPrices) {
    // The prices are turned into numbers: "12.50" gives 12.5, the unreadable "abc" gives 0.0 and
    // the integer 15 gives 15.0. The missing name and sku become empty texts.
    const Json answer = Json::parse(R"({"data": [{"id": 5, "product_variations": [{"variations": [
        {"default_purchase_price": "12.50", "profit_percent": "abc", "default_sell_price": 15}]}]}]})");
    EXPECT_EQ(ProductService::productUpdateMap(answer), (Json{{"id", 5},
                                                              {"name", ""},
                                                              {"sku", ""},
                                                              {"single_dpp", 12.5},
                                                              {"profit_percent", 0.0},
                                                              {"single_dsp", 15.0},
                                                              {"submit_type", "submit"}}));
    // Without a variation there is nothing to read the prices from, so the map is refused instead
    // of being filled with zeros.
    EXPECT_THROW(
        ProductService::productUpdateMap(Json::parse(R"({"data": [{"id": 5, "product_variations": []}]})")),
        std::exception);
}

TEST_F(ProductServiceTest, EditUpdatesTheServerThenTheStoredCopy) {
    Settings::instance().setInt(SettingsKeys::selectedLocationId, 1);
    ProductController controller;
    // This fetch puts product 1 into the local store. It is an ASSERT because the checks after the
    // edit read that stored copy and mean nothing without it.
    ASSERT_TRUE(runTask(controller.getOnlineProducts(1)).ok());

    const Json form = {{"name", "Karak Special"}, {"single_dpp", "1.25"}, {"single_dsp", "3.50"}};
    LogCapture log;
    const Json status = runTask(controller.editProduct(1, form));
    EXPECT_EQ(status["status"], "success") << status.dump();
    EXPECT_EQ(m_fake.requests().back().method, "PUT");
    EXPECT_EQ(m_fake.requests().back().target, "/public/connector/api/product/1");
    EXPECT_EQ(m_fake.requests().back().body, form.dump());
    EXPECT_TRUE(
        log.contains("📡 Sending PUT request to update product: " + m_fake.baseUrl() + catalogue + "/1"));
    EXPECT_EQ(runTask(controller.getProducts(std::nullopt, 1)).at(0).name, "Karak Special");
    // The form sent "3.50" and the stored price reads "3.5", so the text is not carried over
    // unchanged.
    EXPECT_EQ(runTask(controller.getVariations(1)).at(0).spIncTax, "3.5");

    const std::string path = std::string(catalogue) + "/1";
    // An update accepts 200 alone, unlike adding a product, where 201 counts as success.
    m_fake.script("PUT", path, FakeReply::json(201, {{"data", Json::array()}}));
    EXPECT_EQ(errorOf(controller.editProduct(1, form)),
              "Error updating product: Exception: Failed to update product: 201");
    // The answer has a new name but no variations. If the store were written before the answer had
    // been read in full, the name Other would turn up in the check below.
    m_fake.script("PUT", path,
                  FakeReply::json(200, {{"data", Json::array({{{"id", 1}, {"name", "Other"}}})}}));
    EXPECT_EQ(errorOf(controller.editProduct(1, form)).rfind("Error updating product: ", 0), 0u)
        << "an answer without variations fails the edit";
    EXPECT_EQ(runTask(controller.getProducts(std::nullopt, 1)).at(0).name, "Karak Special")
        << "and the stored copy stays as it was";
}

TEST_F(ProductServiceTest, LargeCatalogueHasTheBenchmarksShape) {
    // This replaces the fake's own products, so the unscripted fetch below is answered from the
    // generated list.
    m_fake.data()["products"] = LargeCatalogue::products(50);
    // The tolerance allows an average of 850 to 1150 bytes per product, measured on the compact
    // text of the whole list.
    EXPECT_NEAR(static_cast<double>(m_fake.data()["products"].dump().size()) / 50, 1000, 150)
        << "about 1 KB each";
    const CatalogueLists lists = runTask(m_service.fetchProducts());
    EXPECT_EQ(lists.product.size(), 50u);
    EXPECT_EQ(lists.productLocation.size(), 50u);
    // Of the 50 products 10 have two variations and 40 have one: 20 + 40 = 60.
    EXPECT_EQ(lists.variation.size(), 60u) << "every fifth product has two variations";
    for (const auto& link : lists.productLocation)
        EXPECT_EQ(link.locationId, 1);
}

namespace {

// What a catalogue reader gave: the lists in short, or what it threw.
std::string readingOf(const std::function<CatalogueLists()>& read) {
    try {
        const CatalogueLists lists = read();
        // Each record becomes a letter for its list and its ids, in list order, so a swapped, lost
        // or doubled record changes the text. The lenient catalogue gives "p7 l7:1 l7:2 l0:3
        // v71Size v72Size v81X c7:11 c7:12 c0:13 ".
        std::string text;
        for (const auto& p : lists.product)
            text += "p" + std::to_string(p.id) + " ";
        for (const auto& l : lists.productLocation)
            text += "l" + std::to_string(l.productId) + ":" + std::to_string(l.locationId) + " ";
        for (const auto& v : lists.variation)
            text += "v" + std::to_string(v.variationId) + v.templateName + " ";
        for (const auto& c : lists.comboVariation)
            text += "c" + std::to_string(c.productId) + ":" + std::to_string(c.variationId) + " ";
        return text;
    } catch (const std::exception& e) {
        // A listing is empty or begins with p, l, v or c, so it can never equal a text that begins
        // with "threw". The message is included, so both readers must fail with the same words.
        return std::string("threw ") + e.what();
    }
}

} // namespace

TEST(ProductCatalogueReading, ReadingAsItArrivesGivesWhatTheWholeTreeGives) {
    const std::string lenient = lenientCatalogue()["data"].dump();
    // The brackets are balanced, so this is well-formed JSON that only a limit on depth can
    // reject.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    // A reader that works as the text arrives has already taken in products when a later fault
    // appears, so several cases put the fault after good ones: the result must then be the error
    // and not a partial list. Others check which of two faults is reported, that a later data
    // member replaces an earlier one, and that a data list nested in another member or in a
    // product is not mistaken for the catalogue.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"list alone", R"({"data":)" + lenient + "}"},
        {"other members around it",
         R"({"meta":{"data":[{"id":9}]},"data":)" + lenient + R"(,"links":[[1],{"a":null}]})"},
        {"a product holding its own data list",
         R"({"data":[{"id":5,"data":[{"id":6}],"product_locations":[{"id":1}]}]})"},
        {"the list twice, the last one counts", R"({"data":[{"id":1}],"data":[{"id":2}]})"},
        {"no list", R"({"meta":1})"},
        {"list of another kind", R"({"data":{"id":1}})"},
        {"an array, not an object", R"([{"id":1}])"},
        {"a bare number", "42"},
        {"a text, not a product", R"({"data":[{"id":1},"tea"]})"},
        {"a product with a bad field", R"({"data":[{"id":"seven"}]})"},
        {"malformed after good products", R"({"data":[{"id":1},{"id":2}],"x":})"},
        {"a text, then malformed", R"({"data":["tea",{"id":2}],)"},
        {"cut off inside a product", R"({"data":[{"id":1},{"id":)"},
        {"nested past the limit", R"({"data":[{"id":1}],"x":)" + deep + "}"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole-tree reading is the reference, so no expected texts are written down; a change
        // to either reader alone shows up as a difference.
        const std::string whole = readingOf([&c] {
            Json answer = NetworkUtils::decodeObject(c.text);
            return ProductService::splitCatalogue(answer);
        });
        EXPECT_EQ(readingOf([&c] { return ProductService::readCatalogue(c.text); }), whole);
    }
}

TEST_F(ProductServiceTest, DeleteProductSendsDeleteAndKeepsTheStoredCopy) {
    // Loads product 2 into the local store and leaves one GET on its path, which is why two
    // requests are expected there and the DELETE is the second.
    runTask(ProductController().getOnlineProducts(2));
    ASSERT_EQ(runTask(ProductController().getVariations(2)).size(), 1u);

    runTask(m_service.deleteProduct(2));

    const auto sent = m_fake.requestsTo("/public/connector/api/product/2");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "DELETE");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + std::string(FakeBackOffice::demoToken));
    // The product is gone from the server's data, while the variation read next comes from the
    // local store and must remain: deleting through the service does not touch the stored copy.
    for (const Json& product : m_fake.data()["products"])
        EXPECT_NE(product["id"], 2);
    EXPECT_EQ(runTask(ProductController().getVariations(2)).size(), 1u);
}

TEST_F(ProductServiceTest, DeleteProductRefusedReadsTheStatusBeforeAnyBody) {
    // A refusal whose body is no JSON at all still reads as the status.
    m_fake.script("DELETE", "/public/connector/api/product/9", FakeReply::text(500, "<html>oops</html>"));
    EXPECT_EQ(errorOf(m_service.deleteProduct(9)), "Failed to delete product: 500");
    // With status 200 the delete succeeds although the body is no JSON, so the body must not be
    // parsed. The expected text is what errorOf gives for a task that ends without an exception.
    m_fake.script("DELETE", "/public/connector/api/product/9", FakeReply::text(200, "not json"));
    EXPECT_EQ(errorOf(m_service.deleteProduct(9)), "(nothing thrown)");
}
