#pragma once

#include "api/connectivity_monitor.h"

#include <QObject>

#include <vector>

// Connectivity from the platform's network information backend. Where no
// backend loads (or it cannot tell), the terminal counts as online on a wired
// network, so a missing backend never blocks reconnection.
class SystemConnectivityMonitor : public QObject, public ConnectivityMonitor {
public:
    SystemConnectivityMonitor();
    Connectivity current() override;
    void subscribe(std::function<void(const Connectivity&)> onChange) override;

private:
    bool m_backend = false;
    std::vector<std::function<void(const Connectivity&)>> m_listeners;
};
