#pragma once

#include <QObject>

// The prints of this process that closing the till waits for rather than
// cut a ticket off: a checkout's, from the sale handed on to the end of its
// printing (kitchen tickets and receipt), and the register report's. Each
// printer gives up within its own time limit, so they end. The checkout's
// post that follows is counted by PostsInFlight.
class PrintsInFlight : public QObject {
    Q_OBJECT
public:
    // Counts one print for as long as it lives, however its coroutine ends.
    class Running {
    public:
        explicit Running(PrintsInFlight& prints);
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running();

    private:
        PrintsInFlight& m_prints;
    };

    // The registry of this process.
    static PrintsInFlight& shared();

    bool any() const { return m_running > 0; }

signals:
    // The last print counted has ended (or given up on its printers).
    void idle();

private:
    int m_running = 0;
};
