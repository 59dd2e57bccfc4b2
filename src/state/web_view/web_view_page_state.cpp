/*
 * Settles which address the web view opens and words its messages. address() asks the credential
 * lookup first, then the setting, and throws unless the result passes the web address check.
 */
#include "state/web_view/web_view_page_state.h"

#include "api/network_utils.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

WebViewPageState::WebViewPageState(CredentialLookup credentials, QObject* parent)
    : QObject(parent),
      m_credentials(credentials ? std::move(credentials) : &NetworkUtils::getAuthCredentials) {}

QCoro::Task<std::string> WebViewPageState::address() {
    // The copy lives in the coroutine frame, so the callable survives the wait even if this object
    // goes; nothing after the co_await reads a member.
    const CredentialLookup lookup = m_credentials;
    const Json credentials = co_await lookup();
    std::string url;
    const bool given =
        credentials.is_object() && credentials.contains("baseUrl") && credentials["baseUrl"].is_string();
    if (given)
        url = credentials["baseUrl"].get<std::string>();
    if (url.empty()) {
        if (given)
            Log::line("Fetched URL is empty. Using default URL.");
        url = Settings::instance().getString(SettingsKeys::backOfficeWebUrl, std::string());
        if (url.empty())
            throw std::runtime_error("no back-office web address is set (setting backOfficeWebUrl)");
    }
    // Checked after the fallback, so the setting's address meets the same rule as the stored one.
    if (!NetworkUtils::isWebAddress(url))
        throw WebViewPlatformError("refused-address", refusedText(url));
    co_return url;
}

std::string WebViewPageState::refusedText(const std::string& url) {
    // Cut by bytes: a 250-byte address shows its first 200 and "…".
    return "Only http and https addresses are opened, not " + (url.size() > 200 ? url.substr(0, 200) + "…" : url);
}

void WebViewPageState::logFullScreen(bool on) {
    Log::line(std::string("Contains fullscreen element: ") + (on ? "true" : "false"));
}

std::string WebViewPageState::permissionText(const std::string& kind) {
    return "WebView has requested permission '" + kind + "'";
}
