#pragma once

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <stdexcept>
#include <string>

// An error the web view or the window platform reports while the page is
// set up; the page shows it to the cashier (other errors only keep the
// page waiting).
class WebViewPlatformError : public std::runtime_error {
public:
    WebViewPlatformError(std::string code, const std::string& message)
        : std::runtime_error(message), m_code(std::move(code)) {}
    const std::string& code() const { return m_code; }

private:
    std::string m_code;
};

// The back-office web view's decisions: which address it opens, and the
// texts of its console lines and dialogs.
class WebViewPageState : public QObject {
    Q_OBJECT
public:
    using CredentialLookup = std::function<QCoro::Task<Json>()>;

    // `credentials` gives the stored API credentials (the back-office
    // client's lookup unless a test gives another); it throws when none
    // are stored.
    explicit WebViewPageState(CredentialLookup credentials = {}, QObject* parent = nullptr);

    // The stored base address, or the fallback setting backOfficeWebUrl when
    // that is missing or empty. Throws what the lookup throws,
    // std::runtime_error when neither gives an address, and
    // WebViewPlatformError when it is not an http or https address.
    QCoro::Task<std::string> address();

    bool initialised() const { return m_initialised; }
    void setInitialised() { m_initialised = true; }

    // The message of a refused address (loaded or navigated to).
    static std::string refusedText(const std::string& url);

    // Writes the console line for a full-screen notice.
    static void logFullScreen(bool on);
    // "WebView has requested permission '<kind>'".
    static std::string permissionText(const std::string& kind);

private:
    CredentialLookup m_credentials;
    bool m_initialised = false;
};
