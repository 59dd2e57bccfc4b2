#pragma once

#include <QCoro/QCoroTask>

#include <string>

// Sends one waiter notification to another terminal's LAN server
// (POST http://address:port/receive), carrying this installation's
// notification key when one is set. An answer must come within the setting
// notificationSendTimeoutSeconds, so a receiver that never answers cannot
// hold the caller.
class NotificationSender {
public:
    NotificationSender(std::string address, int port) : m_address(std::move(address)), m_port(port) {}

    // True when the receiver answered 200; otherwise a console line and false.
    QCoro::Task<bool> sendNotification(std::string title, std::string message);

    // The time limit in milliseconds, read from the settings at each call.
    static int timeoutMs();

private:
    std::string m_address;
    int m_port;
};
