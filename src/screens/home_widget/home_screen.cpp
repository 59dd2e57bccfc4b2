#include "screens/home_widget/home_screen.h"

#include "screens/app_navigator.h"

#include <QLabel>
#include <QVBoxLayout>

HomeScreen::HomeScreen(std::optional<Json> orderEditMap, QWidget* parent)
    : QWidget(parent), m_orderEditMap(std::move(orderEditMap)) {
    setObjectName("HomeScreen");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Sales screen")));
}

void HomeScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::homeScreen, [](const Json& arguments) -> QWidget* {
        if (arguments.is_null())
            return new HomeScreen();
        return new HomeScreen(arguments);
    });
}
