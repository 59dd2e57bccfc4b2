/*
 * Starting only logs that the port is not served and completes; the helper is not called.
 */
#include "screens/notification/local_server.h"

#include "helpers/log.h"

LocalServer::LocalServer(NotificationHelper& helper, QObject* parent) : QObject(parent), m_helper(helper) {}

QCoro::Task<void> LocalServer::start() {
    Log::line("⚠️ LAN notifications are not served by this build (port " + std::to_string(m_port) + ")");
    co_return;
}
