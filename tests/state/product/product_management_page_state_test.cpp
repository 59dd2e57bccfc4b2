/*
 * Runs the product list page state against a scripted back office and compares the requests it
 * sends, the rows it holds and the messages it shows. The fixture computes each list answer from
 * the page and size in the request, so a wrong parameter shows up as wrong ids. runTask carries a
 * task to its end, while a reload that may outlast its caller is waited for with qWaitFor. Tests
 * that need a failure script the same path again, which replaces the computed answer.
 */
#include "state/product/product_management_page_state.h"

#include "controller/product_controller.h"
#include "fake_back_office_fixture.h"
#include "fake_timers.h"
#include "recording_shell_events.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const char* const productListPath = "/public/connector/api/product";

// Gives the first value under the key. The marker keeps a missing parameter apart from an empty
// one, and it makes std::stoll throw in the handler below if page or per_page is not sent.
std::string queryValue(const RecordedRequest& request, const std::string& key) {
    for (const auto& [name, value] : request.queryItems())
        if (name == key)
            return value;
    return "<absent>";
}

// The product list over a back office holding `m_count` single products;
// an answer to the page in `m_slowPage` comes late.
class ProductManagementStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        // The handler reads m_count and m_slowPage when a request arrives, so a test may set them
        // after SetUp as long as it does so before loading.
        m_fake.script("GET", productListPath, [this](const RecordedRequest& r) {
            const long long page = std::stoll(queryValue(r, "page"));
            const long long size = std::stoll(queryValue(r, "per_page"));
            Json data = Json::array();
            // Ids run from 1 without gaps: page 5 of size 10 holds 41 to 50, and page 10 stops at
            // 95. A page past the end gives an empty array.
            for (long long id = (page - 1) * size + 1; id <= std::min(m_count, page * size); ++id)
                data.push_back({{"id", id},
                                {"name", "P" + std::to_string(id)},
                                {"type", "single"},
                                {"sku", "S" + std::to_string(id)}});
            FakeReply reply = FakeReply::json(200, {{"data", data}, {"meta", {{"total", m_count}}}});
            // Pages count from 1, so the initial 0 slows none of them.
            if (page == m_slowPage)
                reply.delayMs = 300;
            return reply;
        });
        m_state = std::make_unique<ProductManagementPageState>(&m_shell);
    }

    std::vector<long long> ids() const {
        std::vector<long long> out;
        for (const ProductModel& product : m_state->rows())
            out.push_back(product.id);
        return out;
    }
    // Keeps the GET requests, so the size of the result counts list loads.
    std::vector<RecordedRequest> listRequests() const {
        std::vector<RecordedRequest> out;
        for (const auto& r : m_fake.requestsTo(productListPath))
            if (r.method == "GET")
                out.push_back(r);
        return out;
    }

    // Not a multiple of ten, so the last of the ten pages is only partly filled.
    long long m_count = 95;
    long long m_slowPage = 0;
    RecordingShellEvents m_shell;
    // Declared after m_shell and therefore destroyed before it, as the state holds a pointer to
    // the shell.
    std::unique_ptr<ProductManagementPageState> m_state;
};

TEST_F(ProductManagementStateTest, LoadsTheFirstPageOfSingleProducts) {
    QSignalSpy loading(m_state.get(), &PagedListState::loadingChanged);
    runTask(m_state->load());
    EXPECT_EQ(listRequests().at(0).target,
              "/public/connector/api/product?page=1&per_page=10&variable_type=single");
    EXPECT_EQ(ids().size(), 10u);
    EXPECT_EQ(m_state->pageCount(), 10);
    // One load changes the flag twice, on and off again.
    EXPECT_EQ(loading.count(), 2);

    runTask(m_state->changePage(5));
    EXPECT_EQ(ids().front(), 41);
    // A 0 marks a gap. Around page 5 the strip keeps two neighbours on each side, 3 to 7, plus the
    // first and the last page.
    EXPECT_EQ(m_state->strip(), (std::vector<long long>{1, 0, 3, 4, 5, 6, 7, 0, 10}));
    EXPECT_TRUE(m_state->canGoBack());
    EXPECT_TRUE(m_state->canGoForward());
}

TEST_F(ProductManagementStateTest, NoProductsNoPagesNoArrows) {
    m_count = 0;
    runTask(m_state->load());
    EXPECT_TRUE(m_state->rows().empty());
    EXPECT_TRUE(m_state->strip().empty());
    EXPECT_FALSE(m_state->canGoBack());
    EXPECT_FALSE(m_state->canGoForward());
}

TEST_F(ProductManagementStateTest, PageSizeStartsAgainAtPageOne) {
    // Starts away from page 1, otherwise the return to it would prove nothing.
    runTask(m_state->changePage(4));
    runTask(m_state->changeItemsPerPage(50));
    EXPECT_EQ(m_state->currentPage(), 1);
    EXPECT_EQ(ids().size(), 50u);
    EXPECT_EQ(queryValue(listRequests().back(), "page"), "1");
    EXPECT_EQ(queryValue(listRequests().back(), "per_page"), "50");
    // An empty choice leaves the size at 50.
    runTask(m_state->changeItemsPerPage(std::nullopt));
    EXPECT_EQ(m_state->itemsPerPage(), 50);
}

TEST_F(ProductManagementStateTest, FailedPageKeepsTheRowsAndShowsWhy) {
    runTask(m_state->load());
    m_fake.script("GET", productListPath, FakeReply::text(500, "down"));
    runTask(m_state->changePage(2));
    // The page number has already moved to 2 while the rows are still those of page 1; only a
    // successful answer replaces them.
    EXPECT_EQ(ids().front(), 1);
    EXPECT_EQ(m_state->currentPage(), 2);
    EXPECT_FALSE(m_state->isLoading());
    ASSERT_EQ(m_shell.messages().size(), 1u);
    EXPECT_EQ(m_shell.messages()[0].text, "Error loading products: Failed to load products: 500");
}

TEST_F(ProductManagementStateTest, OvertakenPageIsDropped) {
    m_slowPage = 1;
    // Started but not awaited, so page 2 is asked for and answered while page 1 is still held
    // back.
    auto slow = m_state->load();
    runTask(m_state->changePage(2));
    // Waits until the late answer has really arrived; without this the checks would pass before it
    // had a chance to overwrite the rows.
    runTask(std::move(slow));
    EXPECT_EQ(ids().front(), 11);
    EXPECT_EQ(m_state->currentPage(), 2);
    EXPECT_FALSE(m_state->isLoading());
}

TEST_F(ProductManagementStateTest, TypingBurstSendsOneEncodedSearch) {
    FakeClock clock(DateTime::fromLocal(2024, 5, 1, 9));
    FakeTimers timers(clock);
    // Leaves page 1 first, to show that a search goes back to it.
    runTask(m_state->changePage(3));
    m_fake.clearRequests();
    for (const char* text : {"t", "te", "tea", "tea &"}) {
        m_state->_onSearchChanged(text);
        // Each key comes 300 ms after the one before and restarts the wait, so 1200 ms pass in all
        // without a request.
        timers.advance(300);
    }
    EXPECT_TRUE(listRequests().empty());
    // Now 500 ms have passed since the last key, and the search goes out.
    timers.advance(200);
    QTest::qWaitFor([this] { return !m_state->isLoading(); });
    const auto sent = listRequests();
    ASSERT_EQ(sent.size(), 1u);
    // The same text goes into name and sku. The ampersand must be sent as %26, or it would end the
    // parameter early.
    EXPECT_EQ(
        sent[0].target,
        "/public/connector/api/product?page=1&per_page=10&variable_type=single&name=tea%20%26&sku=tea%20%26");

    m_state->_onSearchChanged("");
    timers.advance(500);
    QTest::qWaitFor([this] { return !m_state->isLoading(); });
    // An empty text drops both search parameters instead of sending them empty.
    EXPECT_EQ(listRequests().back().target,
              "/public/connector/api/product?page=1&per_page=10&variable_type=single");
}

TEST_F(ProductManagementStateTest, EditValuesComeFromTheStoredVariation) {
    ProductModel unknown;
    unknown.id = 77;
    // Nothing is stored for id 77, so there are no values to open a dialog with.
    EXPECT_EQ(runTask(m_state->_editProduct(unknown)), std::nullopt);

    // Fills the store first. The product passed in below carries just an id and a name, so sku and
    // margin have to come from the stored variation.
    runTask(ProductController().getOnlineProducts(2));
    ProductModel shawarma;
    shawarma.id = 2;
    shawarma.name = "Chicken Shawarma";
    const auto values = runTask(m_state->_editProduct(shawarma));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->name, "Chicken Shawarma");
    EXPECT_EQ(values->sku, "CS001");
    EXPECT_EQ(values->margin, "112.50");
}

TEST_F(ProductManagementStateTest, SavedEditReloadsAndFailedEditKeepsTheDialog) {
    // The order is id, name, sku, purchase price, margin, selling price. Blanks around name and
    // sku are trimmed, and an empty purchase price is sent as 0.0.
    ProductEditValues values{1, " Karak ", " KT001 ", "", "0", "3.5"};
    EXPECT_TRUE(runTask(m_state->saveEdit(values)));
    const auto puts = m_fake.requestsTo("/public/connector/api/product/1");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_EQ(puts[0].body,
              R"({"name":"Karak","sku":"KT001","single_dpp":0.0,"profit_percent":0.0,"single_dsp":3.5,)"
              R"("submit_type":"submit"})");
    EXPECT_EQ(m_shell.messages().at(0).text, "Product updated successfully!");
    // The reload may still be running when saveEdit returns. No load came before it, so the single
    // list request is the reload.
    QTest::qWaitFor([this] { return !listRequests().empty() && !m_state->isLoading(); });
    EXPECT_EQ(listRequests().size(), 1u);

    m_fake.script("PUT", "/public/connector/api/product/1", FakeReply::text(500, "down"));
    EXPECT_FALSE(runTask(m_state->saveEdit(values)));
    // rfind from position 0 tests how the text begins; the reason is looked for separately,
    // wherever it stands.
    EXPECT_EQ(m_shell.messages().back().text.rfind("Failed to update: ", 0), 0u);
    EXPECT_NE(m_shell.messages().back().text.find("Failed to update product: 500"), std::string::npos);
}

// A price that is no number would go out as 0 and sell the product for
// nothing: nothing is sent, the message names the field, the dialog stays.
TEST_F(ProductManagementStateTest, AnEditWithAPriceThatIsNoNumberSendsNothing) {
    const std::string notANumber = "Please enter a number, such as 12.50";
    struct Case {
        ProductEditValues values;
        std::string message;
    };
    // Each row spoils one field. A thousands comma and Arabic-Indic digits are refused as no
    // number, while -3.5 is a number and gets a message of its own.
    const Case cases[] = {
        {{1, "Karak", "KT001", "1,500", "", "3.5"}, "Purchase Price: " + notANumber},
        {{1, "Karak", "KT001", "2", "abc", "3.5"}, "Profit Margin: " + notANumber},
        {{1, "Karak", "KT001", "2", "75", "1,500"}, "Selling Price: " + notANumber},
        {{1, "Karak", "KT001", "2", "75", "\u0663.\u0665"}, "Selling Price: " + notANumber},
        {{1, "Karak", "KT001", "2", "75", "-3.5"}, "Selling Price: Amount cannot be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(runTask(m_state->saveEdit(c.values)));
        EXPECT_TRUE(m_fake.requestsTo("/public/connector/api/product/1").empty());
        EXPECT_EQ(m_shell.messages().back().text, c.message);
        EXPECT_EQ(m_shell.messages().back().kind, MessageKind::error);
    }
    // A margin below zero is a sale at a loss, not a slip.
    EXPECT_TRUE(runTask(m_state->saveEdit({1, "Karak", "KT001", "4", "-12.5", "3.5"})));
    // The refused cases sent nothing, so this one request belongs to the margin of -12.5.
    EXPECT_EQ(m_fake.requestsTo("/public/connector/api/product/1").size(), 1u);
}

TEST_F(ProductManagementStateTest, DeleteReloadsOrSaysWhyItFailed) {
    runTask(m_state->load());
    ProductModel product;
    product.id = 3;
    m_fake.script("DELETE", "/public/connector/api/product/3", FakeReply::json(200, {{"success", 1}}));
    runTask(m_state->_deleteProduct(product));
    EXPECT_EQ(m_shell.messages().back().text, "Product deleted successfully");
    // One request from the first load and one from the reload after deleting.
    EXPECT_EQ(listRequests().size(), 2u);

    m_fake.script("DELETE", "/public/connector/api/product/3", FakeReply::text(404, "gone"));
    runTask(m_state->_deleteProduct(product));
    EXPECT_EQ(m_shell.messages().back().text, "Error deleting product: Failed to delete product: 404");
    EXPECT_FALSE(m_state->isLoading());
    // Still two: a failed delete does not reload.
    EXPECT_EQ(listRequests().size(), 2u);
}

TEST_F(ProductManagementStateTest, FormRouteEndingReloadsOnce) {
    runTask(m_state->load());
    m_state->_addProduct();
    ASSERT_EQ(m_shell.routes().size(), 1u);
    EXPECT_EQ(m_shell.routes()[0].name, "AddProductWidget");
    // Opening the form loads nothing; the reload waits for the route to end.
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_TRUE(m_shell.endLastRoute());
    QTest::qWaitFor([this] { return listRequests().size() == 2 && !m_state->isLoading(); });
    // The ending counts once: a second one reports false and causes no further request.
    EXPECT_FALSE(m_shell.endLastRoute());
    EXPECT_EQ(listRequests().size(), 2u);
}

} // namespace
