#pragma once

#include "helpers/navigator_key.h"

#include <QStackedWidget>

#include <functional>
#include <map>

// The application's navigator: a stack of screens with push, replace and pop,
// building each screen from its route by a registered factory.
class AppNavigator : public QStackedWidget, public NavigatorState {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(const Json& arguments)>;

    explicit AppNavigator(QWidget* parent = nullptr);
    ~AppNavigator() override;

    static void registerRoute(const std::string& name, Factory factory);

    void push(const Route& route) override;
    void pushReplacement(const Route& route) override;
    void pop() override;

    void pushWidget(QWidget* screen);
    void replaceTopWidget(QWidget* screen);
    QWidget* top() const;
    int depth() const { return count(); }

private:
    QWidget* build(const Route& route);
    static std::map<std::string, Factory>& factories();
};
