#pragma once

#include "screens/web_view/web_view_controller.h"

#include <QUrl>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A web view that records what the page asks of it and lets a test raise
// the site's requests. Each step can be made to fail as the web engine or
// the window platform would.
class FakeWebViewController : public WebViewController {
    Q_OBJECT
public:
    struct Log {
        std::vector<std::string> steps; // "initialize", "transparent", "denyPopups", "load <url>"
        std::map<int, bool> answers;    // permission request id -> allowed
    };

    // `log` outlives the controller, which the page owns.
    explicit FakeWebViewController(Log& log) : m_log(log) {}

    void initialize(QWidget* parent) override;
    QWidget* view() const override { return m_view; }
    void setTransparentBackground() override;
    void denyPopups() override;
    void load(const QUrl& url) override;
    void answerPermission(int requestId, bool allow) override;

    // The step ("initialize", "load", ...) that throws WebViewPlatformError.
    void failAt(std::string step, std::string code, std::string message);

    // The site's requests.
    void raisePermission(int requestId, const QString& kind) {
        emit permissionRequested(requestId, QUrl("http://127.0.0.1/"), kind);
    }
    void raiseFullScreen(bool on) { emit fullScreenChanged(on); }
    void raiseNavigationRefused(const QUrl& url) { emit navigationRefused(url); }

private:
    void step(const std::string& name, const std::string& detail = {});

    Log& m_log;
    QWidget* m_view = nullptr;
    std::string m_failStep, m_failCode, m_failMessage;
};
