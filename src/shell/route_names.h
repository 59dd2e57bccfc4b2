#pragma once

#include "helpers/json.h"

#include <string>

// A screen to show, by name, with its arguments (the GUI maps names to screens).
struct Route {
    std::string name;
    Json arguments; // null when the screen takes none
    // The name the route is known by once shown, which a screen can ask for
    // the route holding it; empty when it has none.
    std::string routeName;

    bool operator==(const Route&) const = default;
};

// The names of the screens the shell can open. A screen's name is added here
// when the screen is built, or when another screen opens it before that.
namespace RouteNames {
// The sales screen; its argument is the order edit map, or null for a new sale.
inline constexpr const char* homeScreen = "HomeScreen";
inline constexpr const char* loginScreen = "LoginScreen";
inline constexpr const char* settingsScreen = "SettingsScreen";
// The load-data screen with one tab per master table.
inline constexpr const char* loadBackendDataScreen = "LoadBackendDataScreen";
// The kitchen display; its argument is {"title", "message"} of a received
// waiter notification, or null.
inline constexpr const char* kitchenDisplayPage = "KitchenDisplayPage";
// Opens the cash drawer without a sale and lists the openings; no argument.
inline constexpr const char* cashDrawerOpenScreen = "CashDrawerOpenScreen";
// The screens the top bar opens; none takes an argument.
inline constexpr const char* runningOrdersPage = "RunningOrdersPage";
inline constexpr const char* lastSalePage = "LastSalePage";
inline constexpr const char* nonSyncPage = "NonSyncPage";
inline constexpr const char* customerDuePage = "CustomerDuePage";
inline constexpr const char* expenseView = "ExpenseView";
inline constexpr const char* stockScreen = "StockScreen";
inline constexpr const char* purchaseManagementPage = "PurchaseManagementPage";
inline constexpr const char* productManagementPage = "ProductManagementPage";
inline constexpr const char* webViewPage = "WebViewPage";
// The back-office product form as a screen of its own (the product list's "+").
inline constexpr const char* addProductWidget = "AddProductWidget";
// The purchase entry, opened by the purchase list's "+"; no argument.
inline constexpr const char* addPurchaseScreen = "AddPurchaseScreen";
// The route name the load-data screen carries when the top bar's location
// check opens it, so that screen's own bar does not open it again.
inline constexpr const char* loadBackendRouteName = "load_backend";
} // namespace RouteNames
