#pragma once

#include "api/lan/notification_sender.h"
#include "state/kitchen_display/calls/waiter_notification_sender.h"

// The cards' reports go to the waiter terminal's LAN notification server.
class LanWaiterSender : public WaiterNotificationSender {
public:
    LanWaiterSender(const std::string& address, int port);
    QCoro::Task<bool> sendNotification(std::string title, std::string message) override;

    // What the kitchen display's cards use outside the tests.
    static WaiterSenderFactory factory();

private:
    NotificationSender m_sender;
};
