/*
 * Shows either a progress ring or the login form, as two pages of one stack that showLoading()
 * switches when the state's loading flag changes. The constructor builds both pages, takes over
 * the current flag, connects the signal and queues the check for a saved login. A press of the
 * login button runs _handleLogin(), which hands the typed texts to the state, shows the outcome
 * through the shell events and then emits loginFinished().
 */
#include "screens/login_screen.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/symbols.h"
#include "state/login_screen_state.h"
#include "shell/shell_events.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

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

LoginScreen::LoginScreen(QWidget* parent)
    : QWidget(parent), m_state(new LoginScreenState(this)), m_pages(new QStackedWidget(this)) {
    setObjectName("LoginScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(48, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    // The order of these two calls gives the ring index 0 and the form index 1, the numbers
    // showLoading() uses.
    m_pages->addWidget(busy);
    // buildForm() also sets the input and button pointers, so their accessors are valid once the
    // constructor is done.
    m_pages->addWidget(buildForm());
    // The signal tells only later changes, so the first page is set by hand.
    showLoading(m_state->isLoading());
    connect(m_state, &LoginScreenState::loadingChanged, this, &LoginScreen::showLoading);

    // The check may open the sales screen over this one, so it runs once this
    // screen is on the navigator.
    QMetaObject::invokeMethod(m_state, &LoginScreenState::checkLoginStatus, Qt::QueuedConnection);
}

QWidget* LoginScreen::buildForm() {
    auto* scroll = new QScrollArea(m_pages);
    // The page grows with the window, so the stretches at its top and bottom centre the form; in a
    // window too low for it, the form scrolls instead.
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
    // The style sheet below selects by this name, so the white background and round corners stay
    // off frames and labels inside the card.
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
    // The returned task is not awaited here: the login runs on by itself, and its end is told by
    // loginFinished().
    login.onPressed = [this] { _handleLogin(); };
    login.width = WidthOption::full;
    m_loginButton = new AppButton(login, card);
    m_loginButton->setObjectName("LoginButton");
    cardLayout->addWidget(m_loginButton);
    column->addWidget(card, 0, Qt::AlignHCenter);
    // qMin(400, 360) is 360, so with the maximum above the card stays between 360 and 400 wide.
    // Its centred alignment gives it no more than its size hint, which the minimum keeps from
    // being too narrow.
    card->setMinimumWidth(qMin(400, 360));
    column->addSpacing(24);

    AppButtonOptions gear;
    gear.label = tr("Settings");
    gear.style = ButtonStyleType::floatingIcon;
    gear.icon = Symbols::icon(Symbol::gear);
    gear.shape = FloatingIconShape::circle;
    gear.onPressed = [this] { m_state->openSettings(); };
    m_settingsButton = new AppButton(gear, page);
    m_settingsButton->setObjectName("SettingsButton");
    column->addWidget(m_settingsButton, 0, Qt::AlignHCenter);
    column->addStretch();

    // The page goes in once its layout is set, as QScrollArea requires; the scroll area then owns
    // it.
    scroll->setWidget(page);
    return scroll;
}

bool LoginScreen::isLoading() const {
    return m_state->isLoading();
}

void LoginScreen::showLoading(bool loading) {
    m_pages->setCurrentIndex(loading ? 0 : 1);
}

QCoro::Task<void> LoginScreen::_handleLogin() {
    // The screen may be deleted while the login is awaited. The outcome needs no member and is
    // shown in either case, but the signal is emitted only if the screen still exists.
    QPointer<LoginScreen> self(this);
    // Both texts are read before the wait, so later typing does not change this attempt.
    const ScreenOutcome outcome = co_await m_state->handleLogin(m_username->text(), m_password->text());
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->loginFinished();
}
