/*
 * Checks how a purchase reads in the list, with its supplier, date, total and chip colours, and
 * then how the list pages through purchases from the back office. The cell texts are static
 * functions of the state and need no server. The paging tests widen the fake's own data to 25
 * purchases and let it do the paging. A failed page keeps the rows, and returning from the entry
 * screen does not reload.
 */
#include "state/purchase/purchase_management_page_state.h"

#include "fake_back_office_fixture.h"
#include "recording_shell_events.h"

namespace {

using State = PurchaseManagementPageState;

Purchase purchaseOf(const char* json) {
    return Purchase::fromJson(Json::parse(json));
}

TEST(PurchaseListCellsTest, SupplierDateAndTotalReadAsShown) {
    const Purchase named = purchaseOf(
        R"({"id":1,"transaction_date":"2024-03-05 08:30:00","name":"Doha","final_total":"12.5","status":"x","payment_status":"y"})");
    EXPECT_EQ(State::supplierText(named), "Doha");
    // The day comes first and neither part is padded.
    EXPECT_EQ(State::_formatDate(named.transactionDate), "5/3/2024");
    EXPECT_EQ(State::totalText(named), "$12.50");
    const Purchase emptyBusiness = purchaseOf(
        R"({"id":1,"transaction_date":"2024-12-25 08:30:00","name":"Doha","supplier_business_name":"","final_total":0})");
    // A business name that is present wins even when empty; the plain name is used only when the
    // key is missing.
    EXPECT_EQ(State::supplierText(emptyBusiness), "");
    EXPECT_EQ(State::_formatDate(emptyBusiness.transactionDate), "25/12/2024");
}

TEST(PurchaseListCellsTest, ChipColoursInAnyLetterCase) {
    // Whole words are compared without regard to case. A status that is not known, the empty one
    // included, is purple.
    const std::vector<std::pair<const char*, ChipColour>> statuses{
        {"received", ChipColour::green}, {"RECEIVED", ChipColour::green}, {"Pending", ChipColour::orange},
        {"ordered", ChipColour::blue},   {"Draft", ChipColour::grey},     {"cancelled", ChipColour::purple},
        {"", ChipColour::purple}};
    for (const auto& [status, colour] : statuses)
        EXPECT_EQ(State::_getStatusColor(status), colour) << status;
    // Unknown payment states are grey, and "overdue" is not taken for "due".
    const std::vector<std::pair<const char*, ChipColour>> payments{{"paid", ChipColour::green},
                                                                   {"Due", ChipColour::red},
                                                                   {"PARTIAL", ChipColour::orange},
                                                                   {"", ChipColour::grey},
                                                                   {"overdue", ChipColour::grey}};
    for (const auto& [payment, colour] : payments)
        EXPECT_EQ(State::_getPaymentStatusColor(payment), colour) << payment;
}

class PurchaseListStateTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        signIn();
        Json& all = m_fake.data()["purchases"];
        // A copy, not a reference: push_back may move the array's elements while the loop is still
        // copying from the first.
        const Json first = all[0];
        // The ids run on from the purchase already there, making 25 in all.
        for (int i = 2; i <= 25; ++i) {
            Json copy = first;
            copy["id"] = i;
            copy["ref_no"] = "PO" + std::to_string(i);
            all.push_back(copy);
        }
    }
    RecordingShellEvents m_shell;
};

TEST_F(PurchaseListStateTest, PagesThroughTheServersPurchases) {
    State state(&m_shell);
    runTask(state.load());
    EXPECT_EQ(m_fake.requestsTo("/connector/api/purchase").at(0).target,
              "/connector/api/purchase?page=1&per_page=10");
    EXPECT_EQ(state.rows().size(), 10u);
    EXPECT_EQ(state.strip(), (std::vector<long long>{1, 2, 3}));
    runTask(state.changeItemsPerPage(5));
    // Five pages of five: page 1, its neighbour, a 0 for the gap, and the last page.
    EXPECT_EQ(state.strip(), (std::vector<long long>{1, 2, 0, 5}));
    runTask(state.changePage(5));
    // Page 5 starts after 4 x 5 purchases.
    EXPECT_EQ(state.rows().front().refNo, "PO21");
    EXPECT_FALSE(state.canGoForward());

    m_fake.script("GET", "/connector/api/purchase", FakeReply::text(503, "busy"));
    runTask(state.changePage(4));
    // Page 4 failed, so the rows of page 5 are still shown.
    EXPECT_EQ(state.rows().front().refNo, "PO21");
    const std::string message = m_shell.messages().back().text;
    EXPECT_EQ(message.rfind("Error loading purchases: ", 0), 0u);
    EXPECT_NE(message.find("Failed to load purchases: 503"), std::string::npos);
}

TEST_F(PurchaseListStateTest, EntryOpensWithoutAReloadOnReturn) {
    State state(&m_shell);
    runTask(state.load());
    state._addPurchase();
    ASSERT_EQ(m_shell.routes().size(), 1u);
    EXPECT_EQ(m_shell.routes()[0].name, "AddPurchaseScreen");
    // Unlike the product form, ending this route reports false, and the one request from load()
    // stays the only one.
    EXPECT_FALSE(m_shell.endLastRoute());
    EXPECT_EQ(m_fake.requestsTo("/connector/api/purchase").size(), 1u);
}

} // namespace
