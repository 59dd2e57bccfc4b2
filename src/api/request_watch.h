#pragma once

#include <QObject>

// Follows one request on its way out: the sender learns when its first
// bytes were handed to the network, and may stop it while none were, so
// that it never leaves.
class RequestWatch : public QObject {
    Q_OBJECT
public:
    bool written() const { return m_written; }
    bool stopped() const { return m_stopped; }

    // The exchange wrote the request's first bytes; once only.
    void markWritten();
    // Stops the request unless its first bytes were written. True when it
    // will not leave (stopped now or before).
    bool stop();

signals:
    void wasWritten();
    void stopRequested();

private:
    bool m_written = false;
    bool m_stopped = false;
};
