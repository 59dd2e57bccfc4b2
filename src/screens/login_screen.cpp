#include "screens/login_screen.h"

#include "controller/auth_response_controller.h"
#include "helpers/app_globals.h"
#include "helpers/log.h"
#include "helpers/messenger_key.h"
#include "helpers/navigator_key.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/widgets/app_button.h"
#include "helpers/widgets/app_input.h"
#include "helpers/widgets/progress_ring.h"
#include "helpers/widgets/symbols.h"
#include "screens/app_navigator.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <charconv>

namespace {

LoginScreen::LoginFunction& loginFunction() {
    static LoginScreen::LoginFunction login;
    return login;
}

QCoro::Task<std::optional<Json>> backOfficeLogin(std::string username, std::string password) {
    AuthResponseController controller;
    co_return co_await controller.Authentication(std::move(username), std::move(password));
}

void showMessage(const std::string& text) {
    if (auto* messenger = messengerKey().currentState())
        messenger->showMessage(text);
}

// A member read as text: empty when absent or null.
std::string textOf(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The whole number written by a member's text form; 0 when there is none.
long long wholeNumberOf(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end())
        return 0;
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text + "]";
}

QLabel* label(const QString& text, int pixelSize, bool bold, const QString& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet("color: " + color + ";");
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

void LoginScreen::setLoginFunction(LoginFunction login) {
    loginFunction() = std::move(login);
}

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent), m_pages(new QStackedWidget(this)) {
    setObjectName("LoginScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(48, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    m_pages->addWidget(busy);
    m_pages->addWidget(buildForm());
    m_pages->setCurrentIndex(0);

    // The check may open the sales screen over this one, so it runs once this
    // screen is on the navigator.
    QMetaObject::invokeMethod(
        this, [this] { _checkLoginStatus(); }, Qt::QueuedConnection);
}

QWidget* LoginScreen::buildForm() {
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->addStretch();

    auto* lock = new QLabel(page);
    lock->setPixmap(Symbols::icon(Symbol::lock, ButtonStyle::primaryColor(), 96).pixmap(96, 96));
    column->addWidget(lock, 0, Qt::AlignHCenter);
    column->addWidget(label(tr("Welcome Back"), 28, true, "#212121", page));
    column->addWidget(label(tr("Login to continue"), 16, false, "#757575", page));
    column->addSpacing(24);

    auto* card = new QFrame(page);
    card->setObjectName("LoginCard");
    card->setMaximumWidth(400);
    card->setStyleSheet("QFrame#LoginCard { background-color: white; border-radius: 12px; }");
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(16);

    AppInputOptions user;
    user.hint = tr("Enter Username");
    user.label = tr("Username");
    user.prefixIcon = Symbols::icon(Symbol::person);
    m_username = new AppInput(user, card);
    m_username->setObjectName("UsernameInput");
    cardLayout->addWidget(m_username);

    AppInputOptions pass;
    pass.hint = tr("Enter Password");
    pass.label = tr("Password");
    pass.password = true;
    pass.prefixIcon = Symbols::icon(Symbol::lock);
    m_password = new AppInput(pass, card);
    m_password->setObjectName("PasswordInput");
    cardLayout->addWidget(m_password);

    AppButtonOptions login;
    login.label = tr("Login");
    login.onPressed = [this] { _handleLogin(); };
    login.width = WidthOption::full;
    m_loginButton = new AppButton(login, card);
    m_loginButton->setObjectName("LoginButton");
    cardLayout->addWidget(m_loginButton);
    column->addWidget(card, 0, Qt::AlignHCenter);
    card->setMinimumWidth(qMin(400, 360));
    column->addSpacing(24);

    AppButtonOptions gear;
    gear.label = tr("Settings");
    gear.style = ButtonStyleType::floatingIcon;
    gear.icon = Symbols::icon(Symbol::gear);
    gear.shape = FloatingIconShape::circle;
    gear.onPressed = [this] {
        if (auto* navigator = AppNavigator::of(this))
            navigator->push(Route{RouteNames::settingsScreen, nullptr});
    };
    m_settingsButton = new AppButton(gear, page);
    m_settingsButton->setObjectName("SettingsButton");
    column->addWidget(m_settingsButton, 0, Qt::AlignHCenter);
    column->addStretch();

    scroll->setWidget(page);
    return scroll;
}

void LoginScreen::setLoading(bool loading) {
    m_loading = loading;
    m_pages->setCurrentIndex(loading ? 0 : 1);
}

QCoro::Task<void> LoginScreen::_checkLoginStatus() {
    auto& settings = Settings::instance();
    if (!settings.contains(SettingsKeys::username) || !settings.contains(SettingsKeys::password) ||
        !settings.contains(SettingsKeys::token)) {
        setLoading(false);
        co_return;
    }
    // Declined permissions hold after a restart too, not only after a form login.
    AppGlobals::userRoles = AppGlobals::buildUserRoles(settings.getInt(SettingsKeys::userId, 0));
    if (auto* navigator = AppNavigator::of(this))
        navigator->push(Route{RouteNames::homeScreen, nullptr});
}

QCoro::Task<void> LoginScreen::_handleLogin() {
    QPointer<LoginScreen> self(this);
    const std::string username = m_username->text().trimmed().toStdString();
    const std::string password = m_password->text().trimmed().toStdString();
    if (username.empty() || password.empty()) {
        showMessage("Please enter username and password");
        emit loginFinished();
        co_return;
    }
    try {
        const LoginFunction login = loginFunction() ? loginFunction() : LoginFunction(backOfficeLogin);
        const std::optional<Json> answer = co_await login(username, password);
        const bool success =
            answer && answer->is_object() && answer->contains("status") && (*answer)["status"] == "success";
        if (success) {
            const std::string token = textOf(*answer, "token");
            const std::string role = textOf(*answer, "role");
            const std::string firstName = textOf(*answer, "firstName");
            const long long userId = wholeNumberOf(*answer, "userId");

            auto& settings = Settings::instance();
            settings.setString(SettingsKeys::username, username);
            // Only the presence of a saved password is read again: keep a hash.
            settings.setHashed(SettingsKeys::password, password);
            // The token is sent again as the bearer header: keep it restorable.
            settings.setSealed(SettingsKeys::token, token);
            settings.setInt(SettingsKeys::userId, userId);
            settings.setString(SettingsKeys::role, role);
            settings.setString(SettingsKeys::firstName, firstName);

            AppGlobals::userRoles = AppGlobals::buildUserRoles(userId);
            Log::line("User roles: " + joined(AppGlobals::userRoles));
            Log::line("User ID: " + std::to_string(userId));
            Log::line("Role: " + role);
            Log::line("First name: " + firstName);

            showMessage("Login Successful!");
            if (self)
                if (auto* navigator = AppNavigator::of(self))
                    navigator->pushReplacement(Route{RouteNames::homeScreen, nullptr});
        } else {
            Json shown = answer.value_or(Json());
            // A failed answer never carries a token onto the screen.
            if (shown.is_object())
                shown.erase("token");
            showMessage("Authentication failed. Please try again. " + shown.dump());
        }
    } catch (const std::exception& e) {
        Log::line(std::string("❌ Login failed: ") + e.what());
        showMessage(std::string("Login Failed: ") + e.what());
    }
    if (self)
        emit self->loginFinished();
}
