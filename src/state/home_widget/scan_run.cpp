#include "state/home_widget/scan_run.h"

#include "helpers/timers.h"

ScanRun::ScanRun(QObject* parent) : QObject(parent) {}

bool ScanRun::key(const std::string& text, DateTime at, bool autoRepeat) {
    m_takenLast.reset();
    const bool begins = m_run.key(text, at, autoRepeat);
    wait();
    return begins;
}

void ScanRun::modifier(DateTime at, bool autoRepeat) {
    if (autoRepeat)
        return;
    m_run.modifier(at);
    wait();
}

bool ScanRun::isTakensReturn(DateTime at) const {
    return m_takenLast &&
           at.microsSinceEpoch() - m_takenLast->microsSinceEpoch() <= ScanBurst::maxGapMs * 1000LL;
}

void ScanRun::clear() {
    m_run.clear();
    ++m_serial;
}

void ScanRun::wait() {
    const long long serial = ++m_serial;
    Timers::singleShot(endMs, this, [this, serial]() {
        // Keys handled late may be waiting behind this wait: they count first.
        QMetaObject::invokeMethod(
            this,
            [this, serial]() {
                if (serial == m_serial && m_run.last())
                    emit over(m_run.isBurst());
            },
            Qt::QueuedConnection);
    });
}
