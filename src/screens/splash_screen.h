#pragma once

#include <QWidget>

// The first screen of the main window: logo and title on a dark background,
// replaced by the login screen after the splash time, clicks or not (its
// state, SplashScreenState, does the waiting).
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    static constexpr const char* titleText = "Quorbel POS";
    static constexpr const char* welcomeText = "Welcome to Quorbel POS";
};
