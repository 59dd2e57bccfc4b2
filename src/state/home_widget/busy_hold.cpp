/*
 * Extends the hold after a busy moment, up to a fixed bound.
 */
#include "state/home_widget/busy_hold.h"

#include <algorithm>

void BusyHold::busy(std::int64_t nowMicros) {
    if (!m_busySince)
        m_busySince = nowMicros;
    // Busy at 0 and 180 ms: held until 200, not 230.
    m_until = std::max<std::int64_t>(
        m_until, std::min<std::int64_t>(nowMicros + settleMs * 1000LL, *m_busySince + maxSettleMs * 1000LL));
}

void BusyHold::fired(std::int64_t dueMicros, std::int64_t nowMicros) {
    if (nowMicros - dueMicros > busyMs * 1000LL)
        busy(nowMicros);
}
