#include "state/home_widget/scan_burst.h"

bool ScanBurst::joins(DateTime at) const {
    return m_last && at.microsSinceEpoch() - m_last->microsSinceEpoch() <= m_gapMs * 1000LL;
}

bool ScanBurst::key(const std::string& text, DateTime at) {
    const bool begins = !joins(at);
    if (begins)
        clear();
    m_text += text;
    ++m_keys;
    m_last = at;
    return begins;
}

bool ScanBurst::endsBurst(DateTime at) const {
    return m_keys >= minKeys && joins(at);
}

void ScanBurst::clear() {
    m_text.clear();
    m_keys = 0;
    m_last.reset();
}
