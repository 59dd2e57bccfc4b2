/*
 * Judges a run of presses from figures kept as they come, so no stamp but the last is stored.
 * key() and modifier() ask joins() first, then clear() the run or count the gap in pace().
 * isBurst() and endsBurst() only read the figures.
 */
#include "state/home_widget/scan_burst.h"

#include <algorithm>

bool ScanBurst::joins(DateTime at) const {
    return m_last && at.microsSinceEpoch() - m_last->microsSinceEpoch() <= maxGapMs * 1000LL;
}

void ScanBurst::pace(DateTime at) {
    const std::int64_t gap = at.microsSinceEpoch() - m_last->microsSinceEpoch();
    m_widestGapMicros = std::max(m_widestGapMicros, gap);
    ++m_gaps;
    if (gap <= usualGapMs * 1000LL)
        ++m_usualGaps;
}

bool ScanBurst::key(const std::string& text, DateTime at, bool autoRepeat) {
    const bool begins = !joins(at);
    if (begins)
        clear();
    else
        pace(at);
    // A modifier may have opened the run, so the first text goes by the key count.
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
    if (!joins(at))
        clear();
    else
        pace(at);
    m_last = at;
}

bool ScanBurst::isBurst() const {
    if (isHeldKey())
        return false;
    // Six keys with gaps of 50, 50, 55, 70 and 70 ms pass: 3 * 2 >= 5.
    return (m_keys >= minKeys && m_usualGaps * 2 >= m_gaps) ||
           (m_keys >= shortMinKeys && m_widestGapMicros <= shortGapMs * 1000LL);
}

bool ScanBurst::endsBurst(DateTime at) const {
    return m_keys >= shortMinKeys && !isHeldKey() && joins(at);
}

void ScanBurst::clear() {
    m_text.clear();
    m_firstText.clear();
    m_keys = 0;
    m_widestGapMicros = 0;
    m_gaps = 0;
    m_usualGaps = 0;
    m_heldKey = true;
    m_last.reset();
}
