#pragma once

#include "screens/notification/notification_helper.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The LAN notification server (POST /receive on port 8888, all interfaces),
// reporting to its notification helper. The serving side is not part of this
// build yet: start() says so on the console and listens on nothing.
class LocalServer : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(NotificationHelper& helper, QObject* parent = nullptr);

    QCoro::Task<void> start();
    int port() const { return m_port; }

private:
    NotificationHelper& m_helper;
    int m_port = 8888;
};
