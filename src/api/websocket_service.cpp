/*
 * Keeps a socket to the push endpoint and passes its JSON messages to the caller's handler.
 * connect stores the address, handler and registration message, then connectInternal opens a
 * channel whose signals lead to sendRegistration, deliver or handleDisconnect. handleDisconnect
 * drops the channel and, while the retry count is under the limit, starts an immediate or a
 * delayed retry. Connectivity changes can also start a retry or stop the waiting one. These paths
 * share m_connected, m_retryCount and the single-shot timer, which keep them from opening two
 * channels at once.
 */
#include "api/websocket_service.h"

#include "api/system_connectivity_monitor.h"
#include "helpers/log.h"
#include "helpers/outside_json.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <QHostAddress>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace {

std::string delayText(std::chrono::milliseconds delay) {
    // With the default delay of 10000 ms this gives "10 seconds"; 1500 ms stays "1500 ms".
    if (delay.count() % 1000 == 0)
        return std::to_string(delay.count() / 1000) + " seconds";
    return std::to_string(delay.count()) + " ms";
}

// The registration carries the user's token, so it travels only over TLS;
// plain ws is accepted for a service on this machine alone.
std::optional<std::string> endpointProblem(const std::string& url) {
    if (url.empty())
        return "no push endpoint is set (setting " + std::string(SettingsKeys::pushNotificationUrl) + ")";
    // StrictMode makes QUrl reject malformed text instead of repairing it.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return "the push endpoint is not a valid address";
    if (parsed.scheme() == "wss")
        return std::nullopt;
    if (parsed.scheme() == "ws") {
        const QHostAddress host(parsed.host());
        if (parsed.host() == "localhost" || (!host.isNull() && host.isLoopback()))
            return std::nullopt;
        return "the push endpoint must use wss";
    }
    return "the push endpoint must use wss";
}

} // namespace

WebSocketService& WebSocketService::instance() {
    static WebSocketService service;
    return service;
}

WebSocketService::WebSocketService() : WebSocketService(Options{}) {}

WebSocketService::WebSocketService(Options options) : m_options(std::move(options)) {
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { onReconnectTimer(); });
    QObject::connect(&m_pingTimer, &QTimer::timeout, this, [this] { sendPing(); });
}

WebSocketService::~WebSocketService() {
    if (m_channel) {
        // Detached before the abort, so that closing cannot call back into a service being
        // destroyed. The channel is also a child of this object; deleting it here ends it while
        // the members still exist.
        m_channel->disconnect(this);
        m_channel->abort();
        delete m_channel.data();
    }
}

ConnectivityMonitor& WebSocketService::monitor() {
    if (!m_options.monitor)
        m_options.monitor = std::make_shared<SystemConnectivityMonitor>();
    return *m_options.monitor;
}

bool WebSocketService::hasConnection(const Connectivity& connectivity) {
    // One usable kind is enough, and Bluetooth is not one: {bluetooth, wifi} counts as connected,
    // {bluetooth} does not.
    return std::any_of(connectivity.begin(), connectivity.end(), [](ConnectivityKind kind) {
        return kind == ConnectivityKind::mobile || kind == ConnectivityKind::wifi ||
               kind == ConnectivityKind::ethernet;
    });
}

void WebSocketService::connect(MessageHandler onMessage, Json registerPayload) {
    if (!Settings::instance().getBool(SettingsKeys::enableWebSocketNotification, false)) {
        Log::line("WebSocket notification is disabled in settings. Connection aborted.");
        return;
    }
    m_url = Settings::instance().getString(SettingsKeys::pushNotificationUrl, "");
    m_registerPayload = std::move(registerPayload);
    m_onMessage = std::move(onMessage);
    m_reconnect = true;
    m_retryCount = 0;
    startConnectivityMonitoring();
    connectInternal();
}

void WebSocketService::startConnectivityMonitoring() {
    // A repeated connect must not subscribe again, or one change would be handled twice.
    if (m_monitoring)
        return;
    m_monitoring = true;
    monitor().subscribe([this](const Connectivity& connectivity) { onConnectivity(connectivity); });
}

void WebSocketService::connectInternal() {
    // The flag is set as soon as a channel is made, so a call during the handshake does nothing
    // either.
    if (m_connected)
        return;
    Log::line("Connecting to WebSocket...");
    if (auto problem = endpointProblem(m_url)) {
        // An unusable address is treated like a lost connection, so it too uses up retries.
        handleDisconnect("WebSocket connection exception: " + *problem, true);
        return;
    }
    auto* channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel->setSslConfiguration(m_options.ssl ? *m_options.ssl : QSslConfiguration::defaultConfiguration());
    m_channel = channel;
    m_connected = true;

    // Shared by this channel's connected and disconnected handlers, to tell the end of an open
    // connection from an attempt that never opened.
    auto opened = std::make_shared<bool>(false);
    QObject::connect(channel, &QWebSocket::connected, this, [this, opened] {
        *opened = true;
        sendRegistration();
    });
    QObject::connect(channel, &QWebSocket::textMessageReceived, this,
                     [this](const QString& text) { deliver(text); });
    QObject::connect(channel, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) {
        Log::line("WebSocket message parse error: the message is not text");
    });
    // The first TLS verification failure says more than the socket's generic
    // handshake error that follows it.
    auto sslProblem = std::make_shared<QString>();
    QObject::connect(channel, &QWebSocket::sslErrors, this, [sslProblem](const QList<QSslError>& errors) {
        if (!errors.isEmpty() && sslProblem->isEmpty())
            *sslProblem = errors.first().errorString();
    });
    QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, channel, sslProblem](QAbstractSocket::SocketError) {
                         QString text = channel->errorString();
                         if (!sslProblem->isEmpty() && !text.contains(*sslProblem))
                             text += " (" + *sslProblem + ")";
                         handleDisconnect("WebSocket error: " + text.toStdString(), true);
                     });
    QObject::connect(channel, &QWebSocket::disconnected, this, [this, channel, opened] {
        // The loss of an open connection is retried at once, whereas a failed attempt waits for
        // retryDelay.
        if (*opened) {
            handleDisconnect("WebSocket closed", false);
            return;
        }
        // A connection that never opened failed: the socket reports the end
        // before the error, so let the error speak first.
        QPointer<QWebSocket> failed(channel);
        QMetaObject::invokeMethod(
            this,
            [this, failed] {
                // If the error handler ran in between, it has cleared m_channel and this does
                // nothing, so one failure is not counted as two retries.
                if (failed && m_channel == failed)
                    handleDisconnect("WebSocket error: " + failed->errorString().toStdString(), true);
            },
            Qt::QueuedConnection);
    });

    channel->open(QUrl(QString::fromStdString(m_url)));
    startPing();
}

void WebSocketService::sendRegistration() {
    const QString text = QString::fromStdString(m_registerPayload.dump());
    // sendTextMessage returns the number of bytes sent, so zero counts as a failure.
    if (!m_channel || m_channel->sendTextMessage(text) <= 0)
        handleDisconnect("WebSocket connection exception: the registration message could not be sent", true);
}

void WebSocketService::deliver(const QString& text) {
    // A handler that reconnects with a newer handler must not destroy the one
    // running now.
    const MessageHandler handler = m_onMessage;
    // A standard exception thrown by the handler is caught here as well, so one bad message is
    // logged and the connection stays up.
    try {
        Json message = JsonUtil::parseOutside(text.toStdString());
        if (!message.is_object())
            throw std::runtime_error("the message is not a JSON object");
        if (handler)
            handler(message);
    } catch (const std::exception& e) {
        Log::line(std::string("WebSocket message parse error: ") + e.what());
    }
}

void WebSocketService::handleDisconnect(const std::string& message, bool delayed) {
    Log::line(message);
    // Cleared before any retry is scheduled: an immediate one calls connectInternal within this
    // call, and that returns early while the flag is set.
    m_connected = false;
    m_pingTimer.stop();
    if (m_channel) {
        // Detach first: closing must not report the same loss a second time.
        QWebSocket* channel = m_channel;
        channel->disconnect(this);
        if (channel->state() == QAbstractSocket::ConnectedState)
            channel->close();
        else
            channel->abort();
        // This often runs inside a signal of this very channel, so its deletion must wait for the
        // event loop.
        channel->deleteLater();
        m_channel = nullptr;
    }
    // With a limit of 5, losses at counts 0 to 4 are retried; the fifth retry raises the count to
    // 5 and the next loss ends here.
    if (m_reconnect && m_retryCount < m_options.retryLimit) {
        if (delayed)
            scheduleDelayedReconnect();
        else
            scheduleImmediateReconnect();
    } else if (m_retryCount >= m_options.retryLimit) {
        Log::line("Max retry attempts reached. Stopping reconnection.");
    }
}

void WebSocketService::scheduleImmediateReconnect() {
    // An active timer already holds the next attempt, so this one gives way to it.
    if (m_reconnectTimer.isActive())
        return;
    Log::line("Attempting immediate reconnect...");
    // Counted even when offline; no timer is started then, and onConnectivity takes over once the
    // network returns.
    ++m_retryCount;
    if (hasConnection(monitor().current()))
        connectInternal();
    else
        Log::line("No internet - cannot reconnect");
}

void WebSocketService::scheduleDelayedReconnect() {
    if (m_reconnectTimer.isActive())
        return;
    // onReconnectTimer comes here too, so a wait spent offline also raises the count.
    ++m_retryCount;
    Log::line("Scheduling reconnect in " + delayText(m_options.retryDelay) + "...");
    m_reconnectTimer.start(m_options.retryDelay);
}

void WebSocketService::onReconnectTimer() {
    if (hasConnection(monitor().current())) {
        connectInternal();
    } else {
        Log::line("No internet - skipping scheduled reconnect");
        // The single-shot timer is inactive once it has fired, so the guard in
        // scheduleDelayedReconnect lets a new wait begin.
        scheduleDelayedReconnect();
    }
}

void WebSocketService::onConnectivity(const Connectivity& connectivity) {
    // One network change can raise both the reachability and the medium signal, so an unchanged
    // state is ignored.
    if (m_lastConnectivity && *m_lastConnectivity == connectivity)
        return;
    m_lastConnectivity = connectivity;
    if (hasConnection(connectivity)) {
        if (!m_connected && m_reconnect) {
            Log::line("Internet reconnected. Attempting WebSocket reconnect...");
            scheduleImmediateReconnect();
        }
    } else {
        Log::line("No internet connection. Not attempting to reconnect.");
        // Stopping the timer also clears the way for the network's return, since
        // scheduleImmediateReconnect does nothing while it is active.
        m_reconnectTimer.stop();
    }
}

void WebSocketService::startPing() {
    m_pingTimer.stop();
    m_pingTimer.start(m_options.pingInterval);
}

void WebSocketService::sendPing() {
    if (!m_connected || !m_channel)
        return;
    static const QString ping = QString::fromStdString(Json{{"type", "ping"}}.dump());
    // While the handshake runs there is nothing to keep alive yet.
    if (m_channel->state() != QAbstractSocket::ConnectedState)
        return;
    // A failed ping is just logged; reconnecting is left to the socket's error and disconnected
    // signals.
    if (m_channel->sendTextMessage(ping) <= 0)
        Log::line("Error sending ping: " + m_channel->errorString().toStdString());
}
