#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

// Posts a waiter notification to one terminal's LAN notification endpoint.
class WaiterNotificationSender {
public:
    virtual ~WaiterNotificationSender() = default;
    // True when the terminal took it; a failure is a console line and false.
    virtual QCoro::Task<bool> sendNotification(std::string title, std::string message) = 0;

    // The port every terminal's notification server listens on.
    static constexpr int port = 8888;
};

// Makes a sender for an address and port; nullptr when no sender can be made.
using WaiterSenderFactory =
    std::function<std::unique_ptr<WaiterNotificationSender>(const std::string& address, int port)>;
