#pragma once

#include <functional>
#include <vector>

// The kinds of network a terminal can be on, as the platform reports them.
enum class ConnectivityKind { none, mobile, wifi, ethernet, bluetooth, other };
using Connectivity = std::vector<ConnectivityKind>;

// Where the push socket learns whether the terminal is on a network. The
// program uses SystemConnectivityMonitor; tests drive a fake.
class ConnectivityMonitor {
public:
    virtual ~ConnectivityMonitor() = default;
    // The connectivity at this moment.
    virtual Connectivity current() = 0;
    // Calls `onChange` with every report from now on, until the returned
    // subscription is cancelled (or for the monitor's life).
    virtual int subscribe(std::function<void(const Connectivity&)> onChange) = 0;
    // Stops the reports of one subscription; an unknown one is ignored.
    virtual void cancel(int subscription) = 0;
};
