#pragma once

#include "api/connectivity_monitor.h"
#include "helpers/json.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWebSocket;

// The push-notification socket: one connection to the push service, over
// which the terminal registers its user and receives notifications. It sends
// the caller's registration message first on every connection, pings while
// connected, reconnects after errors and closes (a limited number of times
// since the last `connect`) and follows network connectivity. What is
// registered and what a message does belong to the caller.
class WebSocketService : public QObject {
public:
    using MessageHandler = std::function<void(const Json&)>;

    struct Options {
        std::chrono::milliseconds retryDelay{10000};
        std::chrono::milliseconds pingInterval{5000};
        int retryLimit = 5;
        // Trust used for the wss handshake; the system's when unset.
        std::optional<QSslConfiguration> ssl;
        // Connectivity source; the platform's when unset.
        std::shared_ptr<ConnectivityMonitor> monitor;
    };

    // The one service of the process, made at first use.
    static WebSocketService& instance();

    WebSocketService();
    explicit WebSocketService(Options options);
    ~WebSocketService() override;

    // Starts (or restarts) the service when the push socket is enabled in the
    // settings: keeps the handler and the registration message, resets the
    // retry count and connects to the endpoint named in the settings.
    void connect(MessageHandler onMessage, Json registerPayload);

    // Set from the moment a connection is opened until it is lost.
    bool isConnected() const { return m_connected; }
    int retryCount() const { return m_retryCount; }

    void startConnectivityMonitoring();

private:
    void connectInternal();
    void handleDisconnect(const std::string& message, bool delayed);
    void scheduleImmediateReconnect();
    void scheduleDelayedReconnect();
    void onReconnectTimer();
    void onConnectivity(const Connectivity& connectivity);
    void deliver(const QString& text);
    void sendRegistration();
    void startPing();
    void sendPing();
    ConnectivityMonitor& monitor();
    static bool hasConnection(const Connectivity& connectivity);

    Options m_options;
    QPointer<QWebSocket> m_channel;
    bool m_connected = false;
    std::string m_url;
    Json m_registerPayload;
    MessageHandler m_onMessage;
    bool m_reconnect = false;
    QTimer m_reconnectTimer;
    QTimer m_pingTimer;
    int m_retryCount = 0;
    bool m_monitoring = false;
    std::optional<Connectivity> m_lastConnectivity;
};
