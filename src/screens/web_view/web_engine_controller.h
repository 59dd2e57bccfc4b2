#pragma once

#include "screens/web_view/web_view_controller.h"

#include <QPointer>

#include <map>
#include <utility>

class QWebEngineView;

// The web view on Qt WebEngine.
class WebEngineController : public WebViewController {
    Q_OBJECT
public:
    using WebViewController::WebViewController;

    void initialize(QWidget* parent) override;
    QWidget* view() const override;
    void setTransparentBackground() override;
    void denyPopups() override;
    void load(const QUrl& url) override;
    void answerPermission(int requestId, bool allow) override;

    // The name a permission request shows for a feature
    // (a QWebEnginePage::Feature).
    static QString kindName(int feature);

    // Run before the QApplication is made: the sandbox stays on, except as
    // root, where Chromium cannot start it.
    static void configureSandbox();

private:
    QPointer<QWebEngineView> m_view;
    std::map<int, std::pair<QUrl, int>> m_requests; // origin and feature
    int m_lastRequest = 0;
};
