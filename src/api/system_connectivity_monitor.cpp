/*
 * Turns Qt's network information into connectivity kinds and tells subscribers when it changes.
 * The constructor gets the backend and ties its reachability and medium signals to one report
 * step, which reads the state once and passes it to the listeners. Listeners sit in a map under
 * the id that subscribe returns and cancel takes.
 */
#include "api/system_connectivity_monitor.h"

#include <QNetworkInformation>

SystemConnectivityMonitor::SystemConnectivityMonitor() {
    // An instance already loaded in the process is reused; loading is tried only without one.
    m_backend = QNetworkInformation::instance() != nullptr || QNetworkInformation::loadDefaultBackend();
    if (!m_backend)
        return;
    auto* info = QNetworkInformation::instance();
    auto report = [this] {
        const Connectivity now = current();
        // A listener may cancel itself (or another) while it runs.
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners)
            if (m_listeners.count(id))
                listener(now);
    };
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, report);
}

Connectivity SystemConnectivityMonitor::current() {
    auto* info = m_backend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return {ConnectivityKind::ethernet};
    // Only a definite Disconnected means offline; unknown, local or site reachability goes on to
    // the medium.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectivityKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityKind::mobile};
    case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityKind::wifi};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityKind::bluetooth};
    default:
        // A reachable network whose medium the backend cannot name counts as
        // wired: most backends here report reachability only.
        return {ConnectivityKind::ethernet};
    }
}

int SystemConnectivityMonitor::subscribe(std::function<void(const Connectivity&)> onChange) {
    // The first id is 1, and cancelling does not free an id for reuse.
    m_listeners.emplace(++m_lastId, std::move(onChange));
    return m_lastId;
}

void SystemConnectivityMonitor::cancel(int subscription) {
    m_listeners.erase(subscription);
}

std::shared_ptr<ConnectivityMonitor> SystemConnectivityMonitor::shared() {
    static const std::shared_ptr<ConnectivityMonitor> monitor = std::make_shared<SystemConnectivityMonitor>();
    return monitor;
}
