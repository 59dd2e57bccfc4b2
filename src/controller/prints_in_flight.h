#pragma once

#include <QObject>

// The checkouts of this process whose tickets are yet to be printed, from
// the sale handed on to the end of its printing: closing the till waits for
// them rather than cut a receipt off. The post that follows is not counted.
class PrintsInFlight : public QObject {
    Q_OBJECT
public:
    // Counts one checkout for as long as it lives, however its coroutine ends.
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
    // The last checkout counted has printed (or given up on its printers).
    void idle();

private:
    int m_running = 0;
};
