/*
 * Shows two texts taken from the route's arguments and a button that leaves the screen.
 * registerRoute() installs a factory that reads the arguments through textOf(), so the constructor
 * gets plain strings, and Back looks for its navigator only when pressed.
 */
#include "screens/kitchen_display_placeholder.h"

#include "screens/app_navigator.h"
#include "state/route_names.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives an empty string when the arguments are no object, the key is absent or its value is not a
// string: {"title": 5} yields "". The order matters, as the key is looked up only in an object.
std::string textOf(const Json& arguments, const char* name) {
    if (arguments.is_object() && arguments.contains(name) && arguments[name].is_string())
        return arguments[name].get<std::string>();
    return {};
}

} // namespace

KitchenDisplayPlaceholder::KitchenDisplayPlaceholder(const std::string& title, const std::string& message,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName("KitchenDisplayPage");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Kitchen Display"), this);
    QFont f = heading->font();
    f.setPixelSize(24);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto* titleLabel = new QLabel(QString::fromStdString(title), this);
    titleLabel->setObjectName("Title");
    // QLabel guesses the format by default and could render markup; plain text shows "<b>Hi</b>"
    // with its tags.
    titleLabel->setTextFormat(Qt::PlainText);
    auto* messageLabel = new QLabel(QString::fromStdString(message), this);
    messageLabel->setObjectName("Message");
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(messageLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* back = new QPushButton(tr("Back"), this);
    back->setObjectName("Back");
    // Back on the navigator that holds this screen: a notification may have
    // opened it in either window.
    connect(back, &QPushButton::clicked, this, [this] {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* navigator = qobject_cast<AppNavigator*>(w)) {
                // The nearest navigator above is popped and the walk ends, so one further out
                // keeps its screen. With none above, the press does nothing.
                navigator->pop();
                return;
            }
    });
    layout->addWidget(back, 0, Qt::AlignHCenter);
}

void KitchenDisplayPlaceholder::registerRoute() {
    AppNavigator::registerRoute(RouteNames::kitchenDisplayPage, [](const Json& arguments) -> QWidget* {
        return new KitchenDisplayPlaceholder(textOf(arguments, "title"), textOf(arguments, "message"));
    });
}
