/*
 * Checks how a HomeScreenState turns its input into a cart, checkout values and routes. A stored
 * sale given to the constructor fills the cart and the checkout values, while a state built
 * without one starts empty. Products added later merge or append by a setting, and shortcuts reach
 * the shell through a collaborator pointer.
 */
#include "state/home_widget/home_screen_state.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "pos_test.h"
#include "recording_shell_events.h"

#include <gtest/gtest.h>

namespace {

using HomeScreenStateTest = PosTest;

// A stored table-service sale as the order screens hand it back.
Json reopenedSale() {
    // The sale's own discount (2.5) differs from both line discounts (0.5 and 10.0), so a line's
    // discount taken for the sale's would show up in the test.
    return Json{{"id", "42"},
                {"invoice_no", "W00042"},
                {"products", Json::array({Json{{"variationId", 11},
                                               {"price", 5.5},
                                               {"quantity", 2.0},
                                               {"description", "no sugar"},
                                               {"discount", 0.5},
                                               {"discount_type", "fixed"}},
                                          Json{{"variationId", 21},
                                               {"price", 20.0},
                                               {"quantity", 1.0},
                                               {"discount", 10.0},
                                               {"discount_type", "percentage"}}})},
                {"types_of_service_id", "3"},
                {"discount_amount", 2.5},
                {"discount_type", "fixed"},
                {"contact_id", 2},
                {"res_table_id", 4},
                {"res_waiter_id", 6},
                {"charge", 1.0},
                {"payments", Json::array({Json{{"method", "cash"}, {"amount", 30.0}}})}};
}

TEST_F(HomeScreenStateTest, ReopenedSaleReachesTheCheckoutValues) {
    // The capture has to exist before the state, because the constructor itself logs the reopened
    // order.
    LogCapture log;
    HomeScreenState state(reopenedSale());
    EXPECT_TRUE(log.contains("🚀 Editing order: "));
    EXPECT_TRUE(state.isReopened());
    ASSERT_EQ(state.cart().size(), 2u);
    EXPECT_EQ(state.cart()[0]["description"], "no sugar");
    const auto values = state.checkoutValues();
    EXPECT_EQ(values.saleId, "42"); // the stored sale is updated, never stored twice
    EXPECT_EQ(values.typeOfServiceId, "3");
    EXPECT_EQ(values.contactId, 2);
    EXPECT_EQ(values.tableId, 4);
    EXPECT_EQ(values.waiterId, 6);
    EXPECT_EQ(values.appliedDiscount, 2.5);
    EXPECT_EQ(values.serviceCharge, 1.0);
    EXPECT_EQ(values.cart, state.cart());
    // Stops the test here when there are no payments, since the next line dereferences them.
    ASSERT_TRUE(state.saleValues().payments);
    EXPECT_EQ(state.saleValues().payments->size(), 1u);

    // Without a stored sale there is no sale id, and the contact falls back to 1, which differs
    // from the stored sale's 2.
    HomeScreenState fresh;
    EXPECT_FALSE(fresh.checkoutValues().saleId);
    EXPECT_EQ(fresh.checkoutValues().contactId, 1);
    EXPECT_TRUE(fresh.cart().empty());
}

// Adds variation 11 twice under each setting. The first add has no quantity and counts as 1, so a
// merge with the second gives 1 + 2.5 = 3.5 on one line. Only "new" keeps two lines, the first
// still at 1.0; an unset or unknown method merges like "incQty".
TEST_F(HomeScreenStateTest, AdditionMethods) {
    struct Case {
        const char* method; // nullptr: unset
        size_t lines;
        double firstQuantity;
    };
    for (const Case& c :
         {Case{nullptr, 1, 3.5}, Case{"incQty", 1, 3.5}, Case{"other", 1, 3.5}, Case{"new", 2, 1.0}}) {
        // The setting outlives each pass of the loop, so every case writes or removes it before
        // its state is built.
        if (c.method)
            Settings::instance().setString(SettingsKeys::productAdditionMethod, c.method);
        else
            Settings::instance().remove(SettingsKeys::productAdditionMethod);
        HomeScreenState state;
        state.updateSelectedVariations(ProductAdd{11, std::nullopt, 5.5, false});
        state.updateSelectedVariations(ProductAdd{11, 2.5, 9.0, false});
        ASSERT_EQ(state.cart().size(), c.lines) << (c.method ? c.method : "unset");
        EXPECT_EQ(state.cart()[0]["quantity"], c.firstQuantity);
        EXPECT_EQ(state.cart()[0]["price"], 5.5); // a merged add keeps the line's price
    }
}

TEST_F(HomeScreenStateTest, ControlShortcutsOpenLoadDataAndSettings) {
    // Declared before the state that holds its address, so it is destroyed after it.
    RecordingShellEvents shell;
    HomeScreenState state(std::nullopt, HomeScreenState::Collaborators{nullptr, &shell});
    EXPECT_FALSE(state.handleShortcut(Qt::Key_L, false));
    EXPECT_FALSE(state.handleShortcut(Qt::Key_X, true));
    EXPECT_TRUE(state.handleShortcut(Qt::Key_L, true));
    EXPECT_TRUE(state.handleShortcut(Qt::Key_S, true));
    // Comparing the whole list also shows that the two refused keys, L without Control and Control
    // with X, opened nothing.
    EXPECT_EQ(shell.routes(), (std::vector<Route>{{RouteNames::loadBackendDataScreen, nullptr},
                                                  {RouteNames::settingsScreen, nullptr}}));
}

} // namespace
