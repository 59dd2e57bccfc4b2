#include "state/home_widget/scan_burst.h"

#include <algorithm>

bool ScanBurst::joins(DateTime at) const {
    return m_last && at.microsSinceEpoch() - m_last->microsSinceEpoch() <= maxGapMs * 1000LL;
}

bool ScanBurst::key(const std::string& text, DateTime at, bool autoRepeat) {
    const bool begins = !joins(at);
    if (begins)
        clear();
    if (m_last)
        m_widestGapMicros =
            std::max<std::int64_t>(m_widestGapMicros, at.microsSinceEpoch() - m_last->microsSinceEpoch());
    if (m_keys == 0)
        m_firstText = text;
    else if (!autoRepeat || text != m_firstText)
        m_heldKey = false;
    m_text += text;
    ++m_keys;
    m_last = at;
    return begins;
}

void ScanBurst::modifier(DateTime at, bool autoRepeat) {
    if (autoRepeat)
        return;
    if (!joins(at)) {
        clear();
    } else {
        m_widestGapMicros =
            std::max<std::int64_t>(m_widestGapMicros, at.microsSinceEpoch() - m_last->microsSinceEpoch());
    }
    m_last = at;
}

bool ScanBurst::isBurst() const {
    if (m_keys >= 2 && m_heldKey)
        return false;
    return m_keys >= minKeys || (m_keys >= shortMinKeys && m_widestGapMicros <= shortGapMs * 1000LL);
}

bool ScanBurst::endsBurst(DateTime at) const {
    return m_keys >= shortMinKeys && !(m_keys >= 2 && m_heldKey) && joins(at);
}

void ScanBurst::clear() {
    m_text.clear();
    m_firstText.clear();
    m_keys = 0;
    m_widestGapMicros = 0;
    m_heldKey = true;
    m_last.reset();
}
