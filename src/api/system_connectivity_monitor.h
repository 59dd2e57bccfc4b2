#pragma once

#include "api/connectivity_monitor.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

// Connectivity from the platform's network information backend. Where no
// backend loads (or it cannot tell), the terminal counts as online on a wired
// network, so a missing backend never blocks reconnection.
class SystemConnectivityMonitor : public QObject, public ConnectivityMonitor {
public:
    SystemConnectivityMonitor();
    Connectivity current() override;
    int subscribe(std::function<void(const Connectivity&)> onChange) override;
    void cancel(int subscription) override;

    // One monitor for every top bar of the process.
    static std::shared_ptr<ConnectivityMonitor> shared();

private:
    bool m_backend = false;
    int m_lastId = 0;
    std::map<int, std::function<void(const Connectivity&)>> m_listeners;
};
