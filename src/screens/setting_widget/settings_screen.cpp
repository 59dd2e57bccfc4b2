#include "screens/setting_widget/settings_screen.h"

#include "screens/app_navigator.h"
#include "screens/navigator_key.h"
#include "screens/widgets/app_button.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("SettingsScreen");
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new QLabel(tr("Settings"), this), 0, Qt::AlignCenter);
    AppButtonOptions back;
    back.label = tr("Back");
    back.type = ButtonType::secondary;
    back.onPressed = [this] {
        if (auto* navigator = AppNavigator::of(this))
            navigator->pop();
    };
    layout->addWidget(new AppButton(back, this), 0, Qt::AlignCenter);
    layout->addStretch();
}

void SettingsScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::settingsScreen,
                                [](const Json&) -> QWidget* { return new SettingsScreen(); });
}
