#pragma once

#include "screens/web_view/web_view_controller.h"
#include "state/web_view/web_view_page_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMessageBox;
class QProgressBar;
class QStackedLayout;

// The back-office web site inside the program, under the top bar, opened at
// the stored API credentials' base address. It waits on a progress ring
// until the web view is set up; a failure the web view or the window
// platform reports is shown in an "Error" dialog, any other keeps it
// waiting.
class WebViewPage : public QWidget {
    Q_OBJECT
public:
    explicit WebViewPage(WebViewController::Factory factory = {},
                         WebViewPageState::CredentialLookup credentials = {}, QWidget* parent = nullptr);
    ~WebViewPage() override;

    static void registerRoute();

    WebViewController* controller() const { return m_controller.get(); }
    bool initialised() const { return m_state->initialised(); }

signals:
    // The set-up ended, whichever way.
    void setupEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> _fetchAndInitialize();
    void _onPermissionRequested(int requestId, const QUrl& origin, const QString& kind);
    void showError(const WebViewPlatformError& error);

    WebViewController::Factory m_factory;
    WebViewPageState* m_state;
    std::unique_ptr<WebViewController> m_controller;
    QStackedLayout* m_body;
    QWidget* m_waiting;
    QWidget* m_content;
    QProgressBar* m_loadingBar;
    bool m_started = false;
};
