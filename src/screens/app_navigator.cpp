/*
 * Keeps screens as pages of a stacked widget, the last page being the one on top. A route goes
 * through build, which asks the registered factory for the screen, and then onto the stack by push
 * or pushReplacement. A callback given with a push is stored under its screen and run once, when
 * that screen is popped or replaced.
 */
#include "screens/app_navigator.h"

#include "helpers/log.h"

#include <QLabel>

namespace {
constexpr const char* routeNameProperty = "routeName";
}

AppNavigator::AppNavigator(QWidget* parent) : AppNavigator(navigatorKey(), parent) {}

// The destructor detaches from the same key, so the key must outlive the navigator.
AppNavigator::AppNavigator(NavigatorKey& key, QWidget* parent) : QStackedWidget(parent), m_key(&key) {
    m_key->attach(this);
}

AppNavigator::~AppNavigator() {
    m_key->detach(this);
}

AppNavigator* AppNavigator::of(const QWidget* screen) {
    for (QWidget* w = screen ? screen->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<AppNavigator*>(w))
            return navigator;
    return nullptr;
}

// A static inside the function is built on first use, so routes can be registered before any
// navigator exists.
std::map<std::string, AppNavigator::Factory>& AppNavigator::factories() {
    static std::map<std::string, Factory> map;
    return map;
}

void AppNavigator::registerRoute(const std::string& name, Factory factory) {
    factories()[name] = std::move(factory);
}

// Climbs until the parent is a navigator, since a stacked widget is the direct parent of its
// pages. For a button in a panel on a screen, the name is read from the screen.
std::string AppNavigator::routeNameOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<AppNavigator*>(w->parentWidget()))
            return w->property(routeNameProperty).toString().toStdString();
    return {};
}

// The factory is found by name, but the screen is marked with routeName, so the two may differ. An
// unregistered name gives a label showing that name.
QWidget* AppNavigator::build(const Route& route) {
    auto it = factories().find(route.name);
    QWidget* screen = nullptr;
    if (it == factories().end()) {
        Log::line("❌ No screen is registered for " + route.name);
        screen = new QLabel(QString::fromStdString(route.name));
    } else {
        screen = it->second(route.arguments);
    }
    if (!route.routeName.empty())
        screen->setProperty(routeNameProperty, QString::fromStdString(route.routeName));
    return screen;
}

void AppNavigator::push(const Route& route, std::function<void()> onEnded) {
    pushWidget(build(route), std::move(onEnded));
}

void AppNavigator::pushReplacement(const Route& route) {
    replaceTopWidget(build(route));
}

void AppNavigator::pop() {
    if (count() <= 1)
        return;
    QWidget* old = widget(count() - 1);
    removeWidget(old);
    // Deletion waits for the event loop, because pop may be called from a handler of the screen
    // being removed.
    old->deleteLater();
    setCurrentIndex(count() - 1);
    end(old);
}

void AppNavigator::pushWidget(QWidget* screen, std::function<void()> onEnded) {
    addWidget(screen);
    setCurrentWidget(screen);
    if (onEnded)
        m_onEnded[screen] = std::move(onEnded);
}

void AppNavigator::replaceTopWidget(QWidget* screen) {
    // Read before the new screen is added, as the last page is the new one after that.
    QWidget* old = count() ? widget(count() - 1) : nullptr;
    addWidget(screen);
    setCurrentWidget(screen);
    if (old) {
        removeWidget(old);
        old->deleteLater();
        end(old);
    }
}

void AppNavigator::end(QWidget* screen) {
    auto it = m_onEnded.find(screen);
    if (it == m_onEnded.end())
        return;
    // Taken out first: the callback may push or pop in turn.
    auto onEnded = std::move(it->second);
    m_onEnded.erase(it);
    onEnded();
}

QWidget* AppNavigator::top() const {
    return count() ? widget(count() - 1) : nullptr;
}
