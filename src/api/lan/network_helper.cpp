/*
 * Picks the address to show for this machine by listing the addresses of the interfaces that are
 * up and taking the first that passes a filter.
 */
#include "api/lan/network_helper.h"

#include <QNetworkInterface>

QCoro::Task<std::string> NetworkHelper::getLocalIp() {
    co_return getLocalIp(&NetworkHelper::systemInterfaces);
}

std::string NetworkHelper::getLocalIp(const InterfaceList& interfaces) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!interfaces)
        return "localhost";
    for (const auto& addresses : interfaces()) {
        for (const QHostAddress& address : addresses) {
            if (address.isNull() || address.isLoopback() || address.isLinkLocal())
                continue;
            return address.toString().toStdString();
        }
    }
    return "localhost";
}

std::vector<std::vector<QHostAddress>> NetworkHelper::systemInterfaces() {
    std::vector<std::vector<QHostAddress>> list;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // Checked here because the returned lists carry no flags.
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        std::vector<QHostAddress> addresses;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addresses.push_back(entry.ip());
        list.push_back(std::move(addresses));
    }
    return list;
}
