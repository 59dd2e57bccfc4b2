#pragma once

#include <QObject>

#include <map>
#include <vector>

// The prints of this process that closing the till waits for rather than
// cut a ticket off: a checkout's, from the sale handed on to the end of its
// printing (kitchen tickets and receipt), and the register report's. Each
// printer gives up within its own time limit, so they end. The checkout's
// post that follows is counted by PostsInFlight. Each print says which step
// it is at, so a close that waits can tell the cashier what for.
class PrintsInFlight : public QObject {
    Q_OBJECT
public:
    enum class Step {
        storingSale,    // the checkout builds and stores its sale
        kitchenTickets, // the checkout's kitchen tickets go out
        receipt,        // the checkout's receipt goes out
        registerClose,  // the register report waits for the back office's answer to the close
        registerReport, // the register report goes out
    };

    // Counts one print for as long as it lives, however its coroutine ends.
    class Running {
    public:
        Running(PrintsInFlight& prints, Step step);
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running();

        // The print went on to `step`.
        void step(Step step);

    private:
        PrintsInFlight& m_prints;
        long long m_id;
    };

    // The registry of this process.
    static PrintsInFlight& shared();

    bool any() const { return !m_running.empty(); }
    // The step of each print running, in the order they began.
    std::vector<Step> steps() const;

signals:
    // A print began, went on to another step or ended.
    void changed();
    // The last print counted has ended (or given up on its printers).
    void idle();

private:
    std::map<long long, Step> m_running;
    long long m_next = 0;
};
