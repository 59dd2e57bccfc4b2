#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <functional>
#include <string>
#include <vector>

// The terminal's own address, named in the LAN server's start line.
class NetworkHelper {
public:
    // The addresses of each network interface, interface by interface.
    using InterfaceList = std::function<std::vector<std::vector<QHostAddress>>()>;

    // The first usable address of the system's interfaces; "localhost" when
    // there is none.
    static QCoro::Task<std::string> getLocalIp();
    // The same over a given interface list.
    static std::string getLocalIp(const InterfaceList& interfaces);
    // The system's interfaces that are up.
    static std::vector<std::vector<QHostAddress>> systemInterfaces();
};
