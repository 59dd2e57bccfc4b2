/*
 * Builds the whole splash page once, in the constructor: a light card with the logo, then the
 * title and the welcome line, stacked in the middle between two equal stretches. The last
 * statement creates a SplashScreenState with this widget as its second argument and calls
 * navigateToLogin() on it, so moving on is that object's work and no code here handles input or
 * time.
 */
#include "screens/splash_screen.h"

#include "screens/app_theme.h"
#include "state/splash_screen_state.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("SplashScreen");
    // A QWidget subclass paints no stylesheet background without this attribute, so the dark
    // colour would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#SplashScreen { background-color: #1E1E2C; }"
                  " QFrame#SplashLogoCard { background-color: #F5F7FA; border-radius: 16px; }");

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();

    auto* card = new QFrame(this);
    card->setObjectName("SplashLogoCard");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    auto* logo = new QLabel(card);
    logo->setObjectName("SplashLogo");
    // Fits the logo inside 160 by 160 without distorting it: a 320x160 picture comes out as
    // 160x80.
    logo->setPixmap(
        QPixmap(":/assets/logo.png").scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cardLayout->addWidget(logo, 0, Qt::AlignCenter);
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addSpacing(28);

    auto* title = new QLabel(titleText, this);
    title->setObjectName("SplashTitle");
    QFont titleFont = AppTheme::font();
    titleFont.setPixelSize(40);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet("color: white;");
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto* welcome = new QLabel(welcomeText, this);
    welcome->setObjectName("SplashWelcome");
    QFont welcomeFont = AppTheme::font();
    welcomeFont.setPixelSize(18);
    welcome->setFont(welcomeFont);
    welcome->setStyleSheet("color: white;");
    layout->addWidget(welcome, 0, Qt::AlignHCenter);
    layout->addStretch();

    (new SplashScreenState(nullptr, this))->navigateToLogin();
}
