#pragma once

#include "screens/navigator_key.h"

#include <QStackedWidget>

#include <functional>
#include <map>

// The application's navigator: a stack of screens with push, replace and pop,
// building each screen from its route by a registered factory.
class AppNavigator : public QStackedWidget, public NavigatorState {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(const Json& arguments)>;

    // A navigator on the application's global key.
    explicit AppNavigator(QWidget* parent = nullptr);
    // A navigator on a key of its own (a second window keeps its own).
    AppNavigator(NavigatorKey& key, QWidget* parent);
    ~AppNavigator() override;

    // The navigator that shows the given screen (its nearest ancestor).
    static AppNavigator* of(const QWidget* screen);

    static void registerRoute(const std::string& name, Factory factory);

    // The route name of the screen holding the given widget (the widget itself
    // or one of its ancestors), empty when it has none or is in no navigator.
    static std::string routeNameOf(const QWidget* widget);

    void push(const Route& route, std::function<void()> onEnded = nullptr) override;
    void pushReplacement(const Route& route) override;
    void pop() override;

    void pushWidget(QWidget* screen, std::function<void()> onEnded = nullptr);
    void replaceTopWidget(QWidget* screen);
    QWidget* top() const;
    int depth() const { return count(); }

private:
    QWidget* build(const Route& route);
    // Takes the screen off the stack, then runs its end callback.
    void end(QWidget* screen);

    std::map<QWidget*, std::function<void()>> m_onEnded;

    NavigatorKey* m_key;
    static std::map<std::string, Factory>& factories();
};
