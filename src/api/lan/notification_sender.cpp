/*
 * Posts a title and a message as JSON to the receiver at the stored address and port, and reduces
 * the outcome to a bool. sendNotification takes its limit from timeoutMs on each call and hands it
 * to HttpClient::sendWithin. A status other than 200 and a thrown std::exception both end as a log
 * line and false, so neither reaches the caller as an exception.
 */
#include "api/lan/notification_sender.h"

#include "api/http_client.h"
#include "api/lan/lan_server_worker.h"
#include "helpers/installation.h"
#include "helpers/json.h"
#include "helpers/log.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <algorithm>

int NotificationSender::timeoutMs() {
    double seconds = Settings::instance().getDouble(SettingsKeys::notificationSendTimeoutSeconds,
                                                    SettingsKeys::notificationSendTimeoutSecondsDefault);
    // No limit at all would let a hung receiver hold the caller for good.
    if (!(seconds > 0))
        seconds = SettingsKeys::notificationSendTimeoutSecondsDefault;
    // The cap of 3600 seconds keeps the result at 3,600,000 or less, well inside an int; 2.5
    // seconds gives 2500. A NaN also fails the test above and has become the default by now.
    return static_cast<int>(std::min(seconds, 3600.0) * 1000);
}

QCoro::Task<bool> NotificationSender::sendNotification(std::string title, std::string message) {
    const std::string url = "http://" + m_address + ":" + std::to_string(m_port) + "/receive";
    try {
        HttpHeaders headers{{"Content-Type", "application/json"}};
        const std::string key = Installation::notificationKey();
        if (!key.empty())
            headers.emplace_back(LanServerWorker::keyHeader, key);
        const std::string body = Json{{"title", title}, {"message", message}}.dump();
        const HttpResponse response =
            co_await HttpClient::sendWithin(timeoutMs(), HttpClient::Method::Post, url, headers, body);
        if (response.status == 200)
            co_return true;
        Log::line("Failed to send notification: " + std::to_string(response.status));
    } catch (const std::exception& e) {
        Log::line(std::string("Error sending notification: ") + e.what());
    }
    co_return false;
}
