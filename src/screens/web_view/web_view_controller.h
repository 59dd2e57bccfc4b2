#pragma once

#include <QObject>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// What the back-office page asks of its web view, so tests can stand in for
// the web engine and raise its requests. Every call may throw
// WebViewPlatformError.
class WebViewController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes the view (a child of `parent`) and its page.
    virtual void initialize(QWidget* parent) = 0;
    virtual QWidget* view() const = 0;
    virtual void setTransparentBackground() = 0;
    // The shown site may open no further window.
    virtual void denyPopups() = 0;
    // Throws WebViewPlatformError for an address that is not http or https.
    virtual void load(const QUrl& url) = 0;
    // Answers a request raised by permissionRequested.
    virtual void answerPermission(int requestId, bool allow) = 0;

    // Makes the controller a new page uses (the web engine's by default).
    using Factory = std::function<std::unique_ptr<WebViewController>()>;

signals:
    // The shown page has, or no longer has, an element in full screen (the
    // request is already accepted).
    void fullScreenChanged(bool on);
    // The site asks for a permission of the named kind ("camera").
    void permissionRequested(int requestId, const QUrl& origin, const QString& kind);
    void loadingChanged(bool loading);
    // The shown site tried to open an address that is not http or https;
    // the view stayed where it was.
    void navigationRefused(const QUrl& url);
};
