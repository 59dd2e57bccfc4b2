/*
 * Lets whichever comes first, the first write or the stop, win for good.
 */
#include "api/request_watch.h"

void RequestWatch::markWritten() {
    if (m_written || m_stopped)
        return;
    m_written = true;
    emit wasWritten();
}

bool RequestWatch::stop() {
    if (m_written)
        return false;
    if (!m_stopped) {
        m_stopped = true;
        emit stopRequested();
    }
    return true;
}
