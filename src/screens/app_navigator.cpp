#include "screens/app_navigator.h"

#include "helpers/log.h"

#include <QLabel>

AppNavigator::AppNavigator(QWidget* parent) : AppNavigator(navigatorKey(), parent) {}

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

std::map<std::string, AppNavigator::Factory>& AppNavigator::factories() {
    static std::map<std::string, Factory> map;
    return map;
}

void AppNavigator::registerRoute(const std::string& name, Factory factory) {
    factories()[name] = std::move(factory);
}

QWidget* AppNavigator::build(const Route& route) {
    auto it = factories().find(route.name);
    if (it == factories().end()) {
        Log::line("❌ No screen is registered for " + route.name);
        return new QLabel(QString::fromStdString(route.name));
    }
    return it->second(route.arguments);
}

void AppNavigator::push(const Route& route) {
    pushWidget(build(route));
}

void AppNavigator::pushReplacement(const Route& route) {
    replaceTopWidget(build(route));
}

void AppNavigator::pop() {
    if (count() <= 1)
        return;
    QWidget* old = widget(count() - 1);
    removeWidget(old);
    old->deleteLater();
    setCurrentIndex(count() - 1);
}

void AppNavigator::pushWidget(QWidget* screen) {
    addWidget(screen);
    setCurrentWidget(screen);
}

void AppNavigator::replaceTopWidget(QWidget* screen) {
    QWidget* old = count() ? widget(count() - 1) : nullptr;
    addWidget(screen);
    setCurrentWidget(screen);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

QWidget* AppNavigator::top() const {
    return count() ? widget(count() - 1) : nullptr;
}
