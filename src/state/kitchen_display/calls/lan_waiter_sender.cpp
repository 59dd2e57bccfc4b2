/*
 * Forwards each notification to the LAN sender it owns, bound to one address and port for life;
 * factory() wraps construction so that callers see only the interface.
 */
#include "state/kitchen_display/calls/lan_waiter_sender.h"

LanWaiterSender::LanWaiterSender(const std::string& address, int port) : m_sender(address, port) {}

QCoro::Task<bool> LanWaiterSender::sendNotification(std::string title, std::string message) {
    return m_sender.sendNotification(std::move(title), std::move(message));
}

WaiterSenderFactory LanWaiterSender::factory() {
    return [](const std::string& address, int port) -> std::unique_ptr<WaiterNotificationSender> {
        return std::make_unique<LanWaiterSender>(address, port);
    };
}
