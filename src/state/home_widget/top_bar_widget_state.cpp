/*
 * Drives a point-of-sale top bar: it checks at start whether a register is open, tracks
 * connectivity and the weighing mode, and turns row and menu choices into navigation. initState()
 * starts the register check, reads the weighing mode and the current connection, then subscribes
 * to later connection changes. Work that outlasts a suspension holds a QPointer or a reference
 * taken beforehand, since the bar may be destroyed while an answer is pending. Results reach the
 * view through changed() and openRegisterRequested(), while screens are opened through the shell.
 * Settings and shell are looked up at each use, whereas the register check, monitor and socket are
 * fixed in the constructor.
 */
#include "state/home_widget/top_bar_widget_state.h"

#include "api/register_service.h"
#include "api/system_connectivity_monitor.h"
#include "api/websocket_service.h"
#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// Awaits here instead of handing the task straight back, so the local service lives in the
// coroutine frame until the answer has arrived.
QCoro::Task<Json> backOfficeRegister(long long locationId) {
    RegisterService service;
    co_return co_await service.getCurrentRegister(locationId);
}

// Takes the function by value: the coroutine frame then owns the callable, and whatever it
// captured, for as long as the call is suspended.
QCoro::Task<Json> checkWith(TopBarWidgetState::RegisterCheck check, long long locationId) {
    co_return co_await check(locationId);
}

// The deployment's back-office host while the API settings have written none.
constexpr const char* defaultDomain = "backoffice.quorbelpos.qa";

// Why a register answer cannot be read, for the console line.
std::string unreadable(const Json& answer) {
    // An object with an error yields that error, as plain text when it is a string and as dumped
    // JSON otherwise; {"error":"Denied"} gives Denied. Other answers are dumped whole, so the log
    // shows what arrived.
    if (answer.is_object()) {
        auto it = answer.find("error");
        if (it != answer.end())
            return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return "unexpected answer " + answer.dump();
}

} // namespace

const std::vector<TopBarWidgetState::Item>& TopBarWidgetState::rowItems() {
    static const std::vector<Item> items = {
        {"closeRegister", "CloseRegister", "closeRegister"},
        {"runningOrder", "RunningOrder", RouteNames::runningOrdersPage},
        {"last10Sales", "last10Sales", RouteNames::lastSalePage},
        {"nonSynced", "NonSync", RouteNames::nonSyncPage},
        {"stock", "Stock", RouteNames::stockScreen},
        {"openDrawer", "OpenDrawer", "openDrawer"},
        {"weightScale", "WeightScale", "weightScale"},
        {"language", "Languange", "language"},
        {"setting", "Setting", "setting"},
    };
    return items;
}

// The third text of an entry is the value select() compares, case included, so changing one here
// means changing it there too.
const std::vector<TopBarWidgetState::Item>& TopBarWidgetState::menuEntries() {
    static const std::vector<Item> entries = {
        {"expense", "Expense", "Expense"},
        {"purchase", "Purchase", "Purchase"},
        {"customerDue", "Customer Due", "customerDue"},
        {"product", "Product", "Product"},
        {"cashDrawer", "Cash Drawer", "Drawer"},
        {"kitchenDisplay", "Kitchen Display", "kitchendisplay"},
        {"settingMenu", "Setting", "setting"},
        {"loadData", "Load Data", "loaddata"},
        {"backOffice", "Back Office", "backoffice"},
        {"logOut", "Log Out", "logout"},
    };
    return entries;
}

TopBarWidgetState::TopBarWidgetState(QObject* parent) : TopBarWidgetState(Collaborators(), parent) {}

// Collaborators left empty are filled in here, so later code can use the check, the monitor and
// the socket without testing them.
TopBarWidgetState::TopBarWidgetState(Collaborators with, QObject* parent)
    : QObject(parent), m_with(std::move(with)) {
    if (!m_with.getCurrentRegister)
        m_with.getCurrentRegister = backOfficeRegister;
    if (!m_with.monitor)
        m_with.monitor = SystemConnectivityMonitor::shared();
    if (!m_with.socket)
        m_with.socket = &WebSocketService::instance();
}

// There is a subscription to cancel only once initState() has run.
TopBarWidgetState::~TopBarWidgetState() {
    if (m_subscription)
        m_with.monitor->cancel(*m_subscription);
}

Settings& TopBarWidgetState::settings() const {
    return m_with.settings ? *m_with.settings : Settings::instance();
}

ShellEvents& TopBarWidgetState::shell() const {
    return m_with.shell ? *m_with.shell : ShellEvents::installed();
}

ConnectivityMonitor& TopBarWidgetState::monitor() const {
    return *m_with.monitor;
}

// The register check is not awaited: it runs up to its first suspension, and the remaining steps
// follow without waiting for the back office.
void TopBarWidgetState::initState() {
    _loadLocationAndCheckRegister();
    _getWeightScale();
    _checkInitialConnection();
    // The callback holds a guarded pointer, so a notification that comes after the bar is gone
    // does nothing.
    QPointer<TopBarWidgetState> self(this);
    m_subscription = monitor().subscribe([self](const Connectivity& connectivity) {
        if (self)
            self->_updateStatus(connectivity);
    });
}

// Without a saved location there is no register to ask about, so the user is sent to the data
// loading screen instead.
QCoro::Task<void> TopBarWidgetState::_loadLocationAndCheckRegister() {
    Log::line("_loadLocationAndCheckRegister");
    const std::optional<long long> locationId = settings().getInt(SettingsKeys::selectedLocationId);
    if (!locationId) {
        // With no routeName function the holder is empty and the navigation goes ahead; when the
        // loading route is already current it is not opened a second time.
        const std::string holder = m_with.routeName ? m_with.routeName() : std::string();
        if (holder != RouteNames::loadBackendRouteName)
            shell().goTo(Route{RouteNames::loadBackendDataScreen, nullptr, RouteNames::loadBackendRouteName});
        co_return;
    }
    emit changed();
    co_await checkRegister(QPointer<TopBarWidgetState>(this), m_with.getCurrentRegister, *locationId);
}

// Works from its parameters and reaches the bar only through self, so the bar may die during the
// await. An open register ends the check silently, a closed one requests the dialog, and failures
// are only logged.
QCoro::Task<void> TopBarWidgetState::checkRegister(QPointer<TopBarWidgetState> self, RegisterCheck check,
                                                   long long locationId) {
    try {
        const Json answer = co_await checkWith(check, locationId);
        // Stays null unless register_open is a real boolean, so a 1 or a "true" text counts as
        // unreadable rather than as open or closed. It points into answer, which outlives it.
        const Json* open = nullptr;
        if (answer.is_object()) {
            auto it = answer.find("register_open");
            if (it != answer.end() && it->is_boolean())
                open = &*it;
        }
        if (!open)
            throw std::runtime_error(unreadable(answer));
        if (open->get<bool>())
            co_return;
        std::optional<std::string> cash;
        // Absent and null both mean no amount, and the dialog is still requested. The text "50.00"
        // is passed on as it stands, but the number 50 throws, so the log gets a line and no
        // dialog appears.
        if (auto it = answer.find("cash_returned_to_cash_box"); it != answer.end() && !it->is_null()) {
            if (!it->is_string())
                throw std::runtime_error(std::string("cash_returned_to_cash_box is ") + it->type_name() +
                                         ", not text");
            cash = it->get<std::string>();
        }
        // A bar whose screen closed meanwhile shows no dialog.
        if (self)
            emit self->openRegisterRequested(locationId, cash);
    } catch (const std::exception& e) {
        Log::line(std::string("Error checking register status: ") + e.what());
    }
}

void TopBarWidgetState::_getWeightScale() {
    m_weighingMode = settings().getString(SettingsKeys::weightScale, SettingsKeys::weightScaleDefault);
    emit changed();
}

void TopBarWidgetState::_checkInitialConnection() {
    _updateStatus(monitor().current());
}

// A single none in the list is enough for Offline, even beside other kinds; an empty list reads as
// Online.
void TopBarWidgetState::_updateStatus(const Connectivity& connectivity) {
    const bool none =
        std::find(connectivity.begin(), connectivity.end(), ConnectivityKind::none) != connectivity.end();
    m_status = none ? "Offline" : "Online";
    emit changed();
}

// A missing setting counts as false, so no socket is opened until the notification setting is
// switched on.
void TopBarWidgetState::startPushSocket() {
    if (settings().getBool(SettingsKeys::enableWebSocketNotification, false))
        _initializeWebSocket();
}

// Missing settings become empty texts, or 0 for the user id, so the fields are present whatever
// has been saved.
Json TopBarWidgetState::registrationMessage() const {
    Settings& s = settings();
    Json user = Json::object();
    user["username"] = s.getString(SettingsKeys::username, "");
    // The login keeps the token sealed; it travels only in this message.
    user["token"] = s.getSealed(SettingsKeys::token).value_or("");
    user["user_id"] = s.getInt(SettingsKeys::userId, 0);
    user["role"] = s.getString(SettingsKeys::role, "");
    user["first_name"] = s.getString(SettingsKeys::firstName, "");
    user["platform"] = "pos";
    user["domain"] = s.getString(SettingsKeys::domain, defaultDomain);
    Json message = Json::object();
    message["type"] = "register";
    message["user"] = std::move(user);
    return message;
}

void TopBarWidgetState::_initializeWebSocket() {
    if (m_with.socket->isConnected()) {
        Log::line("Already connected to WebSocket.");
        return;
    }
    Json message = registrationMessage();
    // A reference into message, so the handler must copy the name and role out before message is
    // moved into connect().
    const Json& user = message["user"];
    auto handler = std::make_shared<PushMessageHandler>(user["first_name"].get<std::string>(),
                                                        user["role"].get<std::string>(), m_with.push);
    // The lambda shares ownership of the handler, which keeps it alive as long as the socket holds
    // the callback.
    m_with.socket->connect([handler](const Json& received) { handler->handle(received); },
                           std::move(message));
}

void TopBarWidgetState::goHome() {
    shell().goTo(Route{RouteNames::homeScreen, nullptr, {}});
}

void TopBarWidgetState::openRoute(const char* route) {
    shell().goTo(Route{route, nullptr, {}});
}

// Only the exact text "Qty" selects the quantity label; other saved texts show as price.
std::string TopBarWidgetState::weighingLabel() const {
    return m_weighingMode.value_or(SettingsKeys::weightScaleDefault) == "Qty" ? "WS - Qty" : "WS - Price";
}

// An unset mode counts as the default before it is flipped. The new mode is saved as well as kept
// in the member, so _getWeightScale() reads the same one next time.
QCoro::Task<void> TopBarWidgetState::toggleWeightScale() {
    const bool quantity = m_weighingMode.value_or(SettingsKeys::weightScaleDefault) == "Qty";
    const std::string next = quantity ? "Price" : "Qty";
    settings().setString(SettingsKeys::weightScale, next);
    m_weighingMode = next;
    emit changed();
    co_return;
}

QCoro::Task<void> TopBarWidgetState::changeLanguage() {
    Log::line("Language change called");
    ShellEvents& events = shell(); // this bar is replaced below, maybe gone before
    // English switches to Arabic, and a current language with any other code switches to English.
    const std::string next =
        currentLanguage().code() == "en" ? SettingsKeys::languageArabic : SettingsKeys::languageEnglish;
    co_await Language::saveLanguage(next);
    const Language loaded = co_await Language::loadLanguage();
    // Set before the navigation, so the new sales screen is built with the new language already
    // current. No member is used after the awaits.
    currentLanguage() = loaded;
    // Whatever screen is on top gives way to an empty sales screen.
    events.replaceWith(Route{RouteNames::homeScreen, nullptr, {}});
}

QCoro::Task<void> TopBarWidgetState::select(std::string value) {
    static const std::vector<std::pair<std::string, const char*>> routes = {
        {"Expense", RouteNames::expenseView},         {"Purchase", RouteNames::purchaseManagementPage},
        {"customerDue", RouteNames::customerDuePage}, {"Product", RouteNames::productManagementPage},
        {"Drawer", RouteNames::cashDrawerOpenScreen}, {"kitchendisplay", RouteNames::kitchenDisplayPage},
        {"setting", RouteNames::settingsScreen},      {"loaddata", RouteNames::loadBackendDataScreen},
        {"backoffice", RouteNames::webViewPage},
    };
    // Handled ahead of the table because logging out clears settings as well as changing the
    // screen.
    if (value == "logout") {
        co_await logOut();
        co_return;
    }
    // A value missing from the table opens nothing and reports nothing.
    for (const auto& [entry, route] : routes)
        if (entry == value)
            openRoute(route);
}

// Removes the username, password and token before the login screen is shown. Other settings, such
// as the selected location, are not touched here.
QCoro::Task<void> TopBarWidgetState::logOut() {
    Settings& s = settings();
    s.remove(SettingsKeys::username);
    s.remove(SettingsKeys::password);
    s.remove(SettingsKeys::token);
    Log::line("🔑 User data cleared. Navigating to LoginScreen...");
    shell().replaceWith(Route{RouteNames::loginScreen, nullptr, {}});
    co_return;
}
