/*
 * Holds the shared wait durations and sends one-shot waits to the installed scheduler, or to Qt's
 * timers when there is none.
 */
#include "helpers/timers.h"

#include <QTimer>

namespace Timers {
namespace {
Scheduler* g_scheduler = nullptr;
}

Durations& durations() {
    static Durations values;
    return values;
}

void singleShot(int ms, QObject* context, std::function<void()> fn) {
    if (g_scheduler) {
        g_scheduler->singleShot(ms, context, std::move(fn));
        return;
    }
    QTimer::singleShot(ms, context, std::move(fn));
}

void setScheduler(Scheduler* scheduler) {
    // Not owned: install nullptr before destroying the scheduler.
    g_scheduler = scheduler;
}

} // namespace Timers
