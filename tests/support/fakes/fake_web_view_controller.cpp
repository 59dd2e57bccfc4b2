/*
 * Logs the steps of setting up a web view in the caller's Log, or throws at the step named to
 * failAt(), with a plain QWidget as the view.
 */
#include "fake_web_view_controller.h"

#include "state/web_view/web_view_page_state.h"

#include <QWidget>

void FakeWebViewController::failAt(std::string step, std::string code, std::string message) {
    m_failStep = std::move(step);
    m_failCode = std::move(code);
    m_failMessage = std::move(message);
}

void FakeWebViewController::step(const std::string& name, const std::string& detail) {
    // A failing step throws before it is logged and, for initialize, before the widget is made, so
    // view() stays null.
    if (name == m_failStep)
        throw WebViewPlatformError(m_failCode, m_failMessage);
    m_log.steps.push_back(detail.empty() ? name : name + " " + detail);
}

void FakeWebViewController::initialize(QWidget* parent) {
    step("initialize");
    // Deleting the widget is left to its Qt parent.
    m_view = new QWidget(parent);
    m_view->setObjectName("FakeWebView");
    m_view->setFocusPolicy(Qt::StrongFocus);
}

void FakeWebViewController::setTransparentBackground() {
    step("transparent");
}

void FakeWebViewController::denyPopups() {
    step("denyPopups");
}

void FakeWebViewController::load(const QUrl& url) {
    step("load", url.toString().toStdString());
}

void FakeWebViewController::answerPermission(int requestId, bool allow) {
    m_log.answers[requestId] = allow;
}
